#!/bin/sh
# Makes the game's sound effects: each one synthesised by sox from sine and other plain waves (no recorded sound),
# a 16-bit mono WAV file under a second, its peaks at -6 dBFS (the level of the narration) and faded in and out over a
# few milliseconds so that it starts and stops without a click. Run it from anywhere; the files are written next to
# this script. Needs sox.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The last steps of every effect: one level for all, the fades, the file's format.
finish() {
  name=$1 rate=$2
  sox -R "$work/$name.wav" -r "$rate" -c 1 -b 16 "$here/$name.wav" norm -6 fade q 0.005 -0 0.02
  printf '%-9s %5.2f s  %6d bytes\n' "$name.wav" "$(soxi -D "$here/$name.wav")" "$(wc -c < "$here/$name.wav")"
}

# A bell-like note: a sine with a softer octave above it, struck within 4 ms (an instant start would click) and
# dying away.
note() {  # FILE FREQUENCY LENGTH
  decay=$(awk -v l="$3" 'BEGIN { print l - 0.004 }')
  sox -R -n -r 22050 -c 1 "$work/a.wav" synth "$3" sine "$2" fade l 0.004 "$3" "$decay"
  sox -R -n -r 22050 -c 1 "$work/b.wav" synth "$3" sine "$(awk -v f="$2" 'BEGIN { print f * 2 }')" vol 0.3 \
    fade l 0.004 "$3" "$decay"
  sox -R -m "$work/a.wav" "$work/b.wav" "$1"
}

# A recyclable piece caught: a bright two-note chime, higher for more points (metal 1 to plastic 4).
i=1
for base in 784 880 988 1175; do
  note "$work/c1.wav" "$base" 0.12
  note "$work/c2.wav" "$(awk -v f="$base" 'BEGIN { print f * 1.5 }')" 0.28
  sox -R "$work/c1.wav" "$work/c2.wav" "$work/yakala$i.wav"
  finish "yakala$i" 11025
  i=$((i + 1))
done

# A non-recyclable piece caught: a soft low buzz, sliding down a little; rounded off so it does not frighten.
sox -R -n -r 16000 -c 1 "$work/atik.wav" synth 0.35 sawtooth 150-110 lowpass 700 tremolo 18 40 fade h 0.02 0.35 0.15
finish atik 11025

# The turtle: a slow "whoo", a sine sliding down with a gentle wobble.
sox -R -n -r 16000 -c 1 "$work/yavas.wav" synth 0.6 sine 620-300 tremolo 5 35 fade h 0.08 0.6 0.22
finish yavas 11025

# A heart back: a sparkle, four quick high notes going up.
for f in 1568 2093 2637 3136; do
  note "$work/s$f.wav" "$f" 0.07
done
note "$work/s-last.wav" 4186 0.2
sox -R "$work/s1568.wav" "$work/s2093.wav" "$work/s2637.wav" "$work/s3136.wav" "$work/s-last.wav" "$work/can.wav"
finish can 16000

# A heart lost: a soft thud, a low sine falling fast.
sox -R -n -r 16000 -c 1 "$work/kalp.wav" synth 0.22 sine 110-50 fade l 0 0.22 0.2
finish kalp 11025

# The end of the game: three notes going down, the last one held.
note "$work/e1.wav" 659 0.18
note "$work/e2.wav" 523 0.18
note "$work/e3.wav" 392 0.42
sox -R "$work/e1.wav" "$work/e2.wav" "$work/e3.wav" "$work/bitti.wav"
finish bitti 11025

# A place in the top ten: a short fanfare, a rising arpeggio and a chord.
note "$work/f1.wav" 523 0.11
note "$work/f2.wav" 659 0.11
note "$work/f3.wav" 784 0.11
note "$work/f4a.wav" 1047 0.4
note "$work/f4b.wav" 784 0.4
note "$work/f4c.wav" 659 0.4
sox -R -m "$work/f4a.wav" "$work/f4b.wav" "$work/f4c.wav" "$work/f4.wav"
sox -R "$work/f1.wav" "$work/f2.wav" "$work/f3.wav" "$work/f4.wav" "$work/ilkon.wav"
finish ilkon 11025
