#!/usr/bin/env bash
# The first start with the shipped language files: start to first panel
# (first-panel.sh) from a fresh program folder of the Release build
# (build/dist), once with the language files of git revision REV and once with
# those of res/Lang, RUNS times each (default 5) in turn, for each language
# (chosen by the locale, as on a first start). Each line also says how many
# lines the start wrote into the language file; last, the medians. The runs
# keep their desktop settings and their instance lock in a folder of their
# own, apart from any other Tandrel of this user.
#   language-first-start.sh REV
set -euo pipefail
cd "$(dirname "$0")/../.."
rev=${1:?usage: language-first-start.sh REV}
runs=${RUNS:-5}
display=:79

Xvfb $display -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
export DISPLAY=$display
sleep 1

declare -A locales=([English]=en_US.UTF-8 [Chinese]=zh_CN.UTF-8 ["Chinese Traditional"]=zh_TW.UTF-8)
for language in English Chinese "Chinese Traditional"; do
  mkdir -p "$work/before/$language"
  git show "$rev:res/Lang/$language/language.ini" > "$work/before/$language/language.ini"
done

results=$work/results
for run in $(seq "$runs"); do
  for language in English Chinese "Chinese Traditional"; do
    for files in before after; do
      source=res/Lang/$language/language.ini
      [ $files = before ] && source=$work/before/$language/language.ini
      program=$work/program
      rm -rf "$program" "$work/xdg"
      mkdir -p "$program" "$work/xdg/config" "$work/xdg/data" "$work/xdg/run"
      chmod 700 "$work/xdg/run"
      cp -r build/dist/. "$program"/
      rm -f "$program"/Data/SkinList.ini "$program"/Tandrel.ini
      cp "$source" "$program/Lang/$language/language.ini"
      line=$(XDG_CONFIG_HOME=$work/xdg/config XDG_DATA_HOME=$work/xdg/data XDG_RUNTIME_DIR=$work/xdg/run \
        LC_ALL=${locales[$language]} \
        bash bench/desktop/first-panel.sh "$language, $files" "$program"/Tandrel)
      written=$(diff "$source" "$program/Lang/$language/language.ini" | grep -c '^>' || true)
      echo "$line, $written lines written back"
      echo "$language|$files|$(awk '{print $(NF-1)}' <<< "$line")" >> "$results"
    done
  done
done

echo "median start to first panel (runs with a panel), ms (language files of $rev / of res/Lang):"
for language in English Chinese "Chinese Traditional"; do
  median() { grep -F "$language|$1|" "$results" | cut -d'|' -f3 | grep -v none | sort -n |
    awk '{v[NR]=$1} END {print NR ? v[int((NR+1)/2)] : "none"}'; }
  printf '  %-20s %6s / %6s\n' "$language" "$(median before)" "$(median after)"
done
