#!/usr/bin/env bash
# Makes the program's sounds in res/Res/Sounds/: the spoken clock's words in
# VoiceTime/ (espeak-ng's Mandarin voice), the clock chime and the bell stroke
# there too, and two reminder sounds (bells and tones synthesised with sox).
# A developer tool, not a build or run dependency, so scripts/setup does not
# install it: apt-get install espeak-ng sox
# Every file: mono, 16 kHz, 16-bit PCM WAVE.
set -euo pipefail

cd "$(dirname "$0")/.."
sounds=res/Res/Sounds
voice=$sounds/VoiceTime
mkdir -p "$voice"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

format=(-r 16000 -b 16 -c 1 -e signed-integer)
export SOX_OPTS=--no-dither  # the same bytes on every run

calc() { awk "BEGIN { print $* }"; }

# speak NAME TEXT: the words, without the silence around them.
speak() {
  espeak-ng -v cmn-latn-pinyin -s 150 -w "$work/speech.wav" "$2"
  sox "$work/speech.wav" "${format[@]}" "$voice/$1.wav" \
    silence 1 0.01 1% reverse silence 1 0.01 1% reverse pad 0.02 0.06 norm -1
}

speak timenow "现在时间"
speak am0 "凌晨"
speak am1 "上午"
speak pm "下午"
speak em "晚上"
digits=(零 一 二 三 四 五 六 七 八 九)
for n in 0 1 2 3 4 5 6 7 8 9; do speak "t0$n" "${digits[$n]}"; done
speak t10 "十"
speak t11 "十一"
speak t12 "十二"
speak t1 "一"
speak t2 "两"
for n in 2 3 4 5; do speak "t${n}0" "${digits[$n]}十"; done
speak point "点"
speak min "分"

# bell OUT FREQUENCY SECONDS: a struck bell, its partials (ratio and level)
# dying away, the higher ones sooner.
bell() {
  local partials=(0.5:0.5 1:1 1.2:0.45 1.5:0.3 2:0.4 2.5:0.15 3:0.12 4.2:0.06)
  local inputs=() i=0 ratio level frequency length
  for partial in "${partials[@]}"; do
    ratio=${partial%%:*} level=${partial##*:}
    frequency=$(calc "$2 * $ratio")
    length=$(calc "$3 / (1 + $ratio / 2)")
    sox -n "${format[@]}" "$work/partial$i.wav" synth "$length" sine "$frequency" vol "$level" fade l 0.004 "$length" "$(calc "$length - 0.004")"
    inputs+=("$work/partial$i.wav")
    i=$((i + 1))
  done
  sox -m "${inputs[@]}" "${format[@]}" "$1" norm -1
}

# strike OUT STEP SECONDS FREQUENCY...: bells struck one after another every
# STEP seconds, each ringing SECONDS; "-" is a rest.
strike() {
  local out=$1 step=$2 ring=$3 inputs=() at=0 n=0
  shift 3
  for frequency in "$@"; do
    if [ "$frequency" != - ]; then
      bell "$work/note.wav" "$frequency" "$ring"
      sox "$work/note.wav" "$work/struck$n.wav" pad "$at"
      inputs+=("$work/struck$n.wav")
      n=$((n + 1))
    fi
    at=$(calc "$at + $step")
  done
  if [ ${#inputs[@]} -eq 1 ]; then
    cp "${inputs[0]}" "$out"
  else
    sox -m "${inputs[@]}" "${format[@]}" "$out" norm -1
  fi
}

# The Westminster quarters before the hour: changes 2 to 5 on four bells.
gs=415.30 fs=369.99 e=329.63 b=246.94
strike "$voice/westminster.wav" 0.55 1.6 \
  $e $gs $fs $b - \
  $e $fs $gs $e - \
  $gs $e $fs $b - \
  $b $fs $gs $e
# One stroke of the hour bell.
bell "$voice/toll.wav" 164.81 1.8

# Reminder sounds: a two-note chime and three short alarm tones.
strike "$sounds/Chime.wav" 0.35 1.0 659.25 523.25
alarm=()
for n in 0 1 2; do
  sox -n "${format[@]}" "$work/beep$n.wav" synth 0.14 sine 1000 fade h 0.005 0.14 0.03 pad "$(calc "$n * 0.22")"
  alarm+=("$work/beep$n.wav")
done
sox -m "${alarm[@]}" "${format[@]}" "$sounds/Alarm.wav" norm -2 pad 0 0.4

du -sh "$sounds"
