#!/usr/bin/env bash
# Start to first panel: milliseconds from starting COMMAND to the X server
# mapping its first desktop window (a top-level window at least 48 pixels on
# a side, not the main window "Tandrel <version>"; a window mapped smaller
# counts when it grows so), on the display of $DISPLAY. The program is ended with TERM once the window is there; after
# LIMIT seconds (default 30) without one the line says "none".
#   first-panel.sh NAME COMMAND...
set -uo pipefail
name=$1; shift
limit=${LIMIT:-30}

events=$(mktemp -u); mkfifo "$events"
xev -root -event substructure > "$events" 2>/dev/null &
xev=$!
exec 3< "$events"
rm -f "$events"
# xev prints nothing until the first event: give it a moment to select them.
sleep 0.3

start=$EPOCHREALTIME
"$@" >/dev/null 2>&1 &
program=$!

result=none
end=$((SECONDS + limit))
event= at=
declare -A small  # windows mapped while too small, which may grow later (Conky's do)
while [ $SECONDS -lt $end ] && read -r -t "$limit" line <&3; do
  case $line in
    MapNotify*) event=map; at=$EPOCHREALTIME; continue ;;
    ConfigureNotify*) event=configure; at=$EPOCHREALTIME; continue ;;
    *Notify*) event=; continue ;;
  esac
  [ -n "$event" ] || continue
  # The event's second line: "event 0x..., window 0x..., ..."
  window=$(sed -n 's/.*window \(0x[0-9a-f]*\),.*/\1/p' <<< "$line")
  kind=$event; event=
  [ -n "$window" ] || continue
  if [ "$kind" = configure ]; then
    [ -n "${small[$window]:-}" ] || continue
    width=$(sed -n 's/.*width \([0-9]*\),.*/\1/p' <<< "$line"); height=$(sed -n 's/.*height \([0-9]*\),.*/\1/p' <<< "$line")
  else
    info=$(xwininfo -id "$window" 2>/dev/null) || continue
    grep -q 'xwininfo: Window id: .* "Tandrel [0-9]' <<< "$info" && continue
    width=$(awk '/Width:/ {print $2}' <<< "$info"); height=$(awk '/Height:/ {print $2}' <<< "$info")
  fi
  if [ "${width:-0}" -lt 48 ] && [ "${height:-0}" -lt 48 ]; then small[$window]=1; continue; fi
  result=$(awk -v a="$start" -v b="$at" 'BEGIN {printf "%.0f", (b - a) * 1000}')
  break
done

kill -TERM $program 2>/dev/null; wait $program 2>/dev/null
kill $xev 2>/dev/null; wait $xev 2>/dev/null
exec 3<&-
printf '%-28s start to first panel %s ms\n' "$name" "$result"
