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
  both=$(mktemp)
  cpu_ns_over $tandrel_pid > "$both".tandrel &
  poller=$!
  cpu_ns_over $conky_pid > "$both".conky
  wait $poller
  share "Tandrel, beside" "$(cat "$both".tandrel)"
  share "Conky, beside" "$(cat "$both".conky)"
  rm -f "$both" "$both".tandrel "$both".conky
  kill $tandrel_pid $conky_pid; wait $tandrel_pid $conky_pid 2>/dev/null || true
done
kill $tray; tray=
rm -rf "$program"

measure Conky conky -q -c bench/desktop/conky-clock.conf
idle Conky conky -q -c bench/desktop/conky-clock.conf
