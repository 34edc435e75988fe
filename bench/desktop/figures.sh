#!/usr/bin/env bash
# Idle CPU and peak memory of Tandrel with its default panels against Conky
# showing a clock of the same size, each alone for SECONDS (default 60) on
# the same Xvfb with a compositing manager. Tandrel runs twice: on a desktop
# without a tray, where its main window stays open, and with a tray (trayer),
# where the main window waits in the tray as on a usual desktop. Needs xvfb,
# picom, conky-all and trayer (scripts/setup --bench) and a Release build in
# build/dist (scripts/run).
# Prints two lines per run: the whole process from its start, under
# /usr/bin/time -v (user+system CPU seconds, the share of one core, the peak
# resident memory); and the idle share alone, the CPU time of all its threads
# (/proc/PID/task/*/schedstat, in nanoseconds, read every 0.2 s so that a
# thread ending on the way still counts) from 10 s after its start to
# SECONDS later. Last, three side-by-side runs with the tray: Tandrel and
# Conky at once for SECONDS, each one's idle share over the same window, so
# the machine's own load weighs on both alike.
# PANELS=FILE: Tandrel opens the panels of that panel state file (a
# SkinList.ini) instead of its default ones.
# Then the start and the six-panel desktop: start to first panel
# (first-panel.sh, RUNS times, default 5) from a fresh program folder, on a
# second start with the state the first left, and Conky's start to its
# window; and the six panels of six-panels.ini beside their Conky twin
# (conky-six.conf), each one's idle share over the same window, from 10 s
# and from 30 s after their start. Last, a
# table of the figures side by side: medians of the starts, and of the
# memory and idle shares.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
runs=${RUNS:-5}
display=:77
# The desktop's settings of these runs (the package types, the registry)
# are their own, and each fresh start begins without them.
xdg=$(mktemp -d)
export XDG_CONFIG_HOME=$xdg/config XDG_DATA_HOME=$xdg/data

Xvfb $display -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
tray=
trap 'kill $tray $compositor $xvfb 2>/dev/null || true; rm -rf "$xdg"' EXIT
export DISPLAY=$display
sleep 1
picom --backend xrender >/dev/null 2>&1 &
compositor=$!
sleep 1

# Every figure line also goes to the summary's file: name, figure, value.
figures=$(mktemp)
note() { echo "$1|$2|$3" >> "$figures"; }

measure() {  # name, command...
  local name=$1; shift
  local log; log=$(mktemp)
  /usr/bin/time -v timeout --signal=TERM "$seconds" "$@" >/dev/null 2>"$log" || true
  awk -v name="$name" -v secs="$seconds" '
    /User time/ {u=$NF} /System time/ {s=$NF} /Maximum resident/ {m=$NF}
    END {printf "%-16s cpu %.2f s = %.3f %% of one core, peak memory %.1f MB\n", name, u+s, (u+s)*100/secs, m/1024}' "$log"
  note "$name" memory "$(awk '/Maximum resident/ {printf "%.1f", $NF/1024}' "$log")"
  rm -f "$log"
}

# CPU nanoseconds of all threads of a process over SECONDS from now. The
# threads are read every 0.2 s: one that ends on the way (the toolkit's
# pooled threads end after 30 s without work) counts what it had used by
# its last reading, rather than taking that time out of the sum.
cpu_ns_over() {  # pid
  local -A first last
  local file tid n pass=0 end=$((SECONDS + seconds))
  while :; do
    for file in /proc/"$1"/task/*/schedstat; do
      read -r n _ < "$file" 2>/dev/null || continue
      tid=${file%/schedstat}; tid=${tid##*/}
      # A thread born on the way started from nothing.
      [ -n "${first[$tid]:-}" ] || first[$tid]=$((pass == 0 ? n : 0))
      last[$tid]=$n
    done
    pass=$((pass + 1))
    [ $SECONDS -lt $end ] || break
    sleep 0.2
  done
  local total=0
  for tid in "${!last[@]}"; do total=$((total + last[$tid] - first[$tid])); done
  echo $total
}

share() {  # name, nanoseconds
  awk -v name="$1" -v d="$2" -v secs="$seconds" \
    'BEGIN {printf "%-16s idle cpu %.3f s = %.3f %% of one core\n", name, d/1e9, d/1e7/secs}'
  note "$1" idle "$(awk -v d="$2" -v secs="$seconds" 'BEGIN {printf "%.3f", d/1e6/secs}')"
}

idle() {  # name, command...
  local name=$1; shift
  "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep 10
  local used; used=$(cpu_ns_over $pid)
  kill $pid; wait $pid 2>/dev/null || true
  share "$name" "$used"
}

# A fresh program folder, so the first start opens the default panels (or
# those of PANELS).
program=$(mktemp -d)
fresh() {  # [panel state file]
  rm -rf "$program" "$xdg"/config "$xdg"/data
  mkdir -p "$program" "$xdg"/config "$xdg"/data
  cp -r build/dist/. "$program"/
  rm -f "$program"/Data/SkinList.ini "$program"/Tandrel.ini
  local panels=${1:-${PANELS:-}}
  if [ -n "$panels" ]; then cp "$panels" "$program"/Data/SkinList.ini; fi
}
tandrel() {  # name
  fresh
  measure "$1" "$program"/Tandrel
  fresh
  idle "$1" "$program"/Tandrel
}
tandrel "Tandrel"
trayer --edge bottom >/dev/null 2>&1 &
tray=$!
sleep 1
tandrel "Tandrel, tray"
# Tandrel and Conky at once, three times, each one's idle share over the
# same window.
beside() {  # Tandrel's name, Conky's name, Conky's configuration, [panel state file], [seconds to settle]
  local run both poller tandrel_pid conky_pid
  for run in 1 2 3; do
    fresh "${4:-}"
    "$program"/Tandrel >/dev/null 2>&1 &
    tandrel_pid=$!
    conky -q -c "$3" >/dev/null 2>&1 &
    conky_pid=$!
    sleep "${5:-10}"
    both=$(mktemp)
    cpu_ns_over $tandrel_pid > "$both".tandrel &
    poller=$!
    cpu_ns_over $conky_pid > "$both".conky
    wait $poller
    share "$1" "$(cat "$both".tandrel)"
    share "$2" "$(cat "$both".conky)"
    rm -f "$both" "$both".tandrel "$both".conky
    kill $tandrel_pid $conky_pid; wait $tandrel_pid $conky_pid 2>/dev/null || true
  done
}
beside "Tandrel, beside" "Conky, beside" bench/desktop/conky-clock.conf

# The start, on the desktop with the tray.
start() {  # name, command...
  local line; line=$(bash bench/desktop/first-panel.sh "$@")
  echo "$line"
  note "$1" start "$(awk '{print $(NF-1)}' <<< "$line")"
}
for run in $(seq "$runs"); do
  fresh
  start "Tandrel, fresh" "$program"/Tandrel
  start "Tandrel, second" "$program"/Tandrel
  start "Conky" conky -q -c bench/desktop/conky-clock.conf
done

# The six-panel desktop and its twin, side by side. The twin's folder holds
# the texts it shows.
twin=$(mktemp -d)
cp bench/desktop/conky-six.lua "$twin"/
sed "s|@DIR@|$twin|g" bench/desktop/conky-six.conf > "$twin"/conky-six.conf
printf 'Beijing  Sunny  3..12 C\nToday: sunny, light wind\nTomorrow: cloudy, 2..9 C\nSaturday: light rain, 4..8 C\n' \
  > "$twin"/conky-weather.txt
printf '09:00  Team meeting\n12:30  Lunch with Li\n18:00  Gym\n' > "$twin"/conky-reminders.txt
beside "Tandrel, six" "Conky, six" "$twin"/conky-six.conf bench/desktop/six-panels.ini
# Again from 30 s after the start, past the weather refresh that follows
# the start (RefreshAfterStart, 15 s) and its failure notice offline.
beside "Tandrel, six, settled" "Conky, six, settled" "$twin"/conky-six.conf bench/desktop/six-panels.ini 30
rm -rf "$twin"
kill $tray; tray=
rm -rf "$program"

measure Conky conky -q -c bench/desktop/conky-clock.conf
idle Conky conky -q -c bench/desktop/conky-clock.conf

# Side by side: the median of each figure's runs, and Tandrel's over Conky's.
median() {  # name, figure
  awk -F'|' -v n="$1" -v f="$2" '$1 == n && $2 == f && $3 != "none" {print $3}' "$figures" | sort -g |
    awk '{v[NR] = $1} END {if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}
row() {  # label, unit, Tandrel's name, Conky's name, figure
  local t c; t=$(median "$3" "$5"); c=$(median "$4" "$5")
  awk -v l="$1" -v u="$2" -v t="$t" -v c="$c" 'BEGIN {
    r = (t != "-" && c != "-" && c > 0) ? sprintf("%.2fx", t / c) : "-"
    printf "%-44s %12s %12s %8s\n", l " (" u ")", t, c, r}'
}
echo
printf '%-44s %12s %12s %8s\n' figure Tandrel Conky ratio
row "peak resident memory, default panels" MB "Tandrel, tray" Conky memory
row "start to first panel, fresh program folder" ms "Tandrel, fresh" Conky start
row "start to first panel, second start" ms "Tandrel, second" Conky start
row "idle CPU, default panels beside the clock" "ms/s" "Tandrel, beside" "Conky, beside" idle
row "idle CPU, six panels beside their twin" "ms/s" "Tandrel, six" "Conky, six" idle
row "idle CPU, six panels, from 30 s" "ms/s" "Tandrel, six, settled" "Conky, six, settled" idle
rm -f "$figures"
