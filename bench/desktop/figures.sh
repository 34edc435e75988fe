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
# (/proc/PID/task/*/schedstat, in nanoseconds) from 10 s after its start to
# SECONDS later. Last, three side-by-side runs with the tray: Tandrel and
# Conky at once for SECONDS, each one's idle share over the same window, so
# the machine's own load weighs on both alike.
# PANELS=FILE: Tandrel opens the panels of that panel state file (a
# SkinList.ini) instead of its default ones.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
display=:77

Xvfb $display -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
tray=
trap 'kill $tray $compositor $xvfb 2>/dev/null || true' EXIT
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
    END {printf "%-16s cpu %.2f s = %.3f %% of one core, peak memory %.1f MB\n", name, u+s, (u+s)*100/secs, m/1024}' "$log"
  rm -f "$log"
}

cpu_ns() {  # pid: CPU time of all its threads
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{n += $1} END {printf "%d", n}'
}

share() {  # name, nanoseconds
  awk -v name="$1" -v d="$2" -v secs="$seconds" \
    'BEGIN {printf "%-16s idle cpu %.3f s = %.3f %% of one core\n", name, d/1e9, d/1e7/secs}'
}

idle() {  # name, command...
  local name=$1; shift
  "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep 10
  local before; before=$(cpu_ns $pid)
  sleep "$seconds"
  local after; after=$(cpu_ns $pid)
  kill $pid; wait $pid 2>/dev/null || true
  share "$name" $((after - before))
}

# A fresh program folder, so the first start opens the default panels (or
# those of PANELS).
program=$(mktemp -d)
fresh() {
  cp -r build/dist/. "$program"/
  rm -f "$program"/Data/SkinList.ini "$program"/Tandrel.ini
  if [ -n "${PANELS:-}" ]; then cp "$PANELS" "$program"/Data/SkinList.ini; fi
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
for run in 1 2 3; do
  fresh
  "$program"/Tandrel >/dev/null 2>&1 &
  tandrel_pid=$!
  conky -q -c bench/desktop/conky-clock.conf >/dev/null 2>&1 &
  conky_pid=$!
  sleep 10
  tandrel_before=$(cpu_ns $tandrel_pid); conky_before=$(cpu_ns $conky_pid)
  sleep "$seconds"
  share "Tandrel, beside" $(($(cpu_ns $tandrel_pid) - tandrel_before))
  share "Conky, beside" $(($(cpu_ns $conky_pid) - conky_before))
  kill $tandrel_pid $conky_pid; wait $tandrel_pid $conky_pid 2>/dev/null || true
done
kill $tray; tray=
rm -rf "$program"

measure Conky conky -q -c bench/desktop/conky-clock.conf
idle Conky conky -q -c bench/desktop/conky-clock.conf
