#!/bin/sh
# Makes the five narration clips from their texts: espeak-ng speaks each text in Turkish, sox adds a little
# silence around it, lame turns it into a small mono mp3. Run it from anywhere; the clips are written next to
# this script. Needs espeak-ng, sox and lame.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# name  voice   pitch  speed (words per minute)
# The grandfather speaks deep and slowly (about 85 Hz), the boy higher (about 200 Hz) and the girl higher
# still (about 260 Hz), both livelier.
voices='
dede1   tr+m3   25  125
cocuk1  tr+f1   60  155
dede2   tr+m3   25  125
cocuk2  tr+f1   60  155
kiz     tr+f3   75  170
'

echo "$voices" | while read -r name voice pitch speed; do
  [ -n "$name" ] || continue
  espeak-ng -v "$voice" -p "$pitch" -s "$speed" -f "$here/$name.txt" -w "$work/$name-raw.wav"
  # A short lead-in and a pause at the end, the level raised to just below full scale.
  sox -R "$work/$name-raw.wav" -r 22050 -c 1 "$work/$name.wav" norm -1 pad 0.3 0.4
  lame --quiet --noreplaygain -m m -b 64 -q 2 \
    --tt "$name" --ta "Tarvelo" --tc "espeak-ng speech, CC0" "$work/$name.wav" "$here/$name.mp3"
  printf '%-7s %6.2f s  %6d bytes\n' "$name" "$(soxi -D "$work/$name.wav")" "$(wc -c < "$here/$name.mp3")"
done
