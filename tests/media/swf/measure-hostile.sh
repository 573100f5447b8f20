#!/usr/bin/env bash
# Time and peak memory of swf2png drawing each hostile movie at 640x480 (one frame).
#
#   tests/media/swf/measure-hostile.sh BUILD_DIR [OUTDIR]
set -euo pipefail
build=${1:?build folder}
out=${2:-$(mktemp -d)}
"$build/swf_hostile_movies" "$out/movies" >/dev/null
printf '%-28s %8s %10s %s\n' movie seconds 'peak MB' 'exit'
for movie in "$out"/movies/*.swf; do
  name=$(basename "$movie" .swf)
  /usr/bin/time -f '%e %M %x' -o "$out/$name.time" timeout 120 "$build/swf2png" "$movie" 0 "$out/$name.png" 640 480 \
    >/dev/null 2>&1 || true
  # The last line: a command that failed has a line of its own before it. Exit 1: the movie was not read.
  read -r secs kb code < <(tail -n 1 "$out/$name.time") || true
  printf '%-28s %8s %10s %s\n' "$name" "${secs:-?}" "$(( ${kb:-0} / 1024 ))" "${code:-?}"
done
