#!/usr/bin/env bash
# What the web engine costs, apart from the start, on one Xvfb with a
# compositing manager and GL as a user's display has it:
#  - Tandrel from a fresh program folder with its default panels and no web
#    window, RUNS times (default 3) for SECONDS (default 20) each under
#    /usr/bin/time -v: its peak resident memory, and 10 s after its start its
#    threads and which of the engine's and the GL driver's libraries it maps;
#  - the first web window (bench/WebModuleMemory.cpp): the milliseconds from
#    asking for a page to its drawn colour, and the memory it adds in the
#    program and in the engine's own processes.
# Needs xvfb and picom (scripts/setup --bench), a Release build in build/dist
# (scripts/run) and the bench build in build/bench (README).
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${SECONDS_EACH:-20}
runs=${RUNS:-3}
display=:78
# Private runtime and settings folders: a Tandrel already running for the
# user would take the start over.
private=$(mktemp -d)
mkdir -m 700 "$private"/run "$private"/config
export XDG_RUNTIME_DIR=$private/run XDG_CONFIG_HOME=$private/config

Xvfb $display -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
program=$(mktemp -d)
trap 'kill $compositor $xvfb 2>/dev/null || true; rm -rf "$program" "$private"' EXIT
export DISPLAY=$display
sleep 1
picom --backend xrender >/dev/null 2>&1 &
compositor=$!
sleep 1

for run in $(seq "$runs"); do
  rm -rf "${program:?}"/*
  cp -r build/dist/. "$program"/
  rm -f "$program"/Data/SkinList.ini "$program"/Tandrel.ini
  log=$(mktemp)
  /usr/bin/time -v timeout --signal=TERM "$seconds" "$program"/Tandrel >/dev/null 2>"$log" &
  timed=$!
  sleep 10
  pid=$(pgrep -n -f "^$program/Tandrel\$" || true)
  threads=$(awk '/^Threads:/ {print $2}' /proc/"$pid"/status 2>/dev/null || echo "?")
  mapped=$(grep -o -E 'libQt6WebEngineCore|libGLX_mesa|swrast_dri|libLLVM' /proc/"$pid"/maps 2>/dev/null |
    sort -u | tr '\n' ' ' || true)
  wait $timed || true
  awk -v run="$run" -v threads="$threads" -v mapped="${mapped:-none}" '
    /Maximum resident/ {m=$NF}
    END {printf "start %s, default panels, no web window: peak memory %.1f MB, %s threads, mapped: %s\n", run, m/1024, threads, mapped}' "$log"
  rm -f "$log"
done

for run in $(seq "$runs"); do
  echo "first web window $run:"
  build/bench/bench/web_module_memory 2>/dev/null | sed 's/^/  /'
done
