#!/bin/sh
# Makes the five narration clips and their captions from their texts. Each text is cut into cues: a sentence, or a
# long sentence cut at a comma, so that a cue fits in two lines of the caption band. espeak-ng speaks every cue on
# its own in Turkish, sox trims the silence around it and measures it, and the cues are joined with short pauses;
# lame turns the whole into a small mono mp3, and the cue times go into a WebVTT file beside it (dede1.vtt beside
# dede1.mp3), so the clip and its captions always agree. The speech onsets found afterwards in the joined clip are
# written into the WebVTT file as a note, for the test that holds every cue to them. Run it from anywhere; the
# files are written next to this script. Needs espeak-ng, sox, lame and python3.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rate=22050
lead=0.3         # silence before the first cue
tail=0.4         # silence after the last one
comma_pause=0.2  # between the two halves of a sentence cut at its comma
pause=0.35       # between two sentences
longest=80       # characters a cue may have before it is cut at a comma: two lines of the band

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

# Prints the cues of a text, one a line: "s TEXT" for a cue that ends a sentence, "c TEXT" for one that ends at a
# comma inside its sentence. A sentence longer than `longest` is cut at a colon, or at the comma nearest its middle,
# and each half again while it is too long.
cues() {
  python3 - "$1" "$longest" <<'EOF'
import re, sys
text = open(sys.argv[1], encoding='utf-8').read().split()
longest = int(sys.argv[2])
def cut(s):
    if len(s) <= longest:
        return [s]
    # A colon or a semicolon is the better place when both halves fit; else the comma nearest the middle.
    stops = [i for i, ch in enumerate(s) if ch in ':;' and i < longest and len(s) - i <= longest]
    commas = [i for i, ch in enumerate(s) if ch == ',' and i < len(s) - 1]
    if not stops and not commas:
        return [s]
    at = min(stops or commas, key=lambda i: abs(i - len(s) / 2))
    return cut(s[:at + 1].strip()) + cut(s[at + 1:].strip())
for sentence in re.findall(r'[^.!?]+[.!?]+', ' '.join(text)):
    parts = cut(sentence.strip())
    for i, p in enumerate(parts):
        print(('s ' if i == len(parts) - 1 else 'c ') + p)
EOF
}

# Times as WebVTT writes them: 00:00:01.250.
stamp() { awk -v t="$1" 'BEGIN { ms = int(t * 1000 + 0.5); printf "%02d:%02d:%02d.%03d", ms / 3600000, (ms / 60000) % 60, (ms / 1000) % 60, ms % 1000 }'; }
add() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a + b }'; }
silence() { sox -R -n -r "$rate" -c 1 -b 16 "$2" trim 0 "$1"; }

# Where speech starts after a silence of at least 0.15 s in a 16-bit mono WAV file, in seconds: the onsets that the
# test compares with the cues.
onsets() {
  python3 - "$1" <<'EOF'
import struct, sys, wave
w = wave.open(sys.argv[1])
rate, n = w.getframerate(), w.getnframes()
samples = struct.unpack('<%dh' % n, w.readframes(n))
window = rate // 100  # 10 ms
loud = [max(abs(v) for v in samples[i:i + window]) > 1000 for i in range(0, n, window)]
quiet, found = 15, []
for i, l in enumerate(loud):
    if l and quiet >= 15:
        found.append('%.2f' % (i / 100))
    quiet = 0 if l else quiet + 1
print(' '.join(found))
EOF
}

echo "$voices" | while read -r name voice pitch speed; do
  [ -n "$name" ] || continue
  vtt="$work/$name.vtt"
  silence "$lead" "$work/$name-0.wav"
  parts="$work/$name-0.wav"
  at=$lead
  n=0
  cues "$here/$name.txt" > "$work/$name.cues"
  total=$(wc -l < "$work/$name.cues")
  : > "$vtt.body"
  while read -r kind text; do
    n=$((n + 1))
    # Each cue alone, without the silence espeak-ng puts around it, so that its length is the length of its speech.
    espeak-ng -v "$voice" -p "$pitch" -s "$speed" -w "$work/$name-raw$n.wav" "$text"
    sox -R "$work/$name-raw$n.wav" -r "$rate" -c 1 -b 16 "$work/$name-$n.wav" \
      silence 1 0.02 0.5% reverse silence 1 0.02 0.5% reverse
    length=$(soxi -D "$work/$name-$n.wav")
    start=$at
    at=$(add "$at" "$length")
    if [ "$n" -lt "$total" ]; then
      gap=$pause
      [ "$kind" = c ] && gap=$comma_pause
      silence "$gap" "$work/$name-gap$n.wav"
      parts="$parts $work/$name-$n.wav $work/$name-gap$n.wav"
      # The cue stays up through the pause after it, so the band does not blink between two cues.
      at=$(add "$at" "$gap")
      end=$at
    else
      parts="$parts $work/$name-$n.wav"
      end=$(add "$at" 0.2)
    fi
    printf '\n%d\n%s --> %s\n%s\n' "$n" "$(stamp "$start")" "$(stamp "$end")" "$text" >> "$vtt.body"
  done < "$work/$name.cues"
  silence "$tail" "$work/$name-end.wav"
  # shellcheck disable=SC2086 # the parts are file names without spaces
  sox -R $parts "$work/$name-end.wav" "$work/$name-joined.wav"
  # The level raised to just below full scale, as one gain for the whole clip: the times stay as they are.
  sox -R "$work/$name-joined.wav" "$work/$name.wav" norm -1
  lame --quiet --noreplaygain -m m -b 64 -q 2 \
    --tt "$name" --ta "Tarvelo" --tc "espeak-ng speech, CC0" "$work/$name.wav" "$here/$name.mp3"
  {
    printf 'WEBVTT\n\nNOTE\nMade by make-clips.sh with %s.mp3: one cue a sentence, a long sentence cut at a comma.\n' "$name"
    printf 'Speech onsets found in the clip (s): %s\n' "$(onsets "$work/$name.wav")"
    cat "$vtt.body"
  } > "$here/$name.vtt"
  printf '%-7s %6.2f s  %6d bytes  %2d cues\n' "$name" "$(soxi -D "$work/$name.wav")" "$(wc -c < "$here/$name.mp3")" "$n"
done
