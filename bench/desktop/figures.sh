#!/usr/bin/env bash
# Idle CPU and peak memory of Tandrel with its default panels against Conky
# showing a clock of the same size, each alone for SECONDS (default 60) on
# the same Xvfb with a compositing manager. Needs xvfb, picom and conky-all
# (scripts/setup --bench) and a Release build in build/dist (scripts/run).
# Prints two lines per program: the whole process from its start, under
# /usr/bin/time -v (user+system CPU seconds, the share of one core, the peak
# resident memory); and the idle share alone, from the process's CPU
# counters between 10 s after its start and SECONDS later.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
display=:77

Xvfb $display -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $compositor $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
sleep 1
picom --backend xrender >/dev/null 2>&1 &
compositor=$!
sleep 1

measure() {  # name, command...
  local name=$1; shift
  local log; log=$(mktemp)
  /usr/bin/time -v timeout --signal=TERM "$seconds" "$@" >/dev/null 2>"$log" || true
  awk -v name="$name" -v secs="$seconds" '
    /User time/ {u=$NF} /System time/ {s=$NF} /Maximum resident/ {m=$NF}
    END {printf "%-8s cpu %.2f s = %.3f %% of one core, peak memory %.1f MB\n", name, u+s, (u+s)*100/secs, m/1024}' "$log"
  rm -f "$log"
}

idle() {  # name, command...
  local name=$1; shift
  "$@" >/dev/null 2>&1 &
  local pid=$! ticks; ticks=$(getconf CLK_TCK)
  sleep 10
  local before; before=$(awk '{print $14 + $15}' /proc/$pid/stat)
  sleep "$seconds"
  local after; after=$(awk '{print $14 + $15}' /proc/$pid/stat)
  kill $pid; wait $pid 2>/dev/null || true
  awk -v name="$name" -v d=$((after - before)) -v t="$ticks" -v secs="$seconds" \
    'BEGIN {printf "%-8s idle cpu %.2f s = %.3f %% of one core\n", name, d/t, d*100/t/secs}'
}

# A fresh program folder, so the first start opens the default panels.
program=$(mktemp -d)
cp -r build/dist/. "$program"/
rm -f "$program"/Data/SkinList.ini
measure Tandrel "$program"/Tandrel
rm -f "$program"/Data/SkinList.ini
idle Tandrel "$program"/Tandrel
rm -rf "$program"

measure Conky conky -q -c bench/desktop/conky-clock.conf
idle Conky conky -q -c bench/desktop/conky-clock.conf
