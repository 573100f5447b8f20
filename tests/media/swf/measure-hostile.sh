#!/usr/bin/env bash
# Time and peak memory of swf2png drawing each hostile movie at 640x480 (one frame).
#
#   tests/media/swf/measure-hostile.sh BUILD_DIR [OUTDIR]
set -euo pipefail
build=${1:?build folder}
out=${2:-$(mktemp -d)}
"$build/swf_hostile_movies" "$out/movies" >/dev/null
printf '%-24s %8s %10s\n' movie seconds 'peak MB'
for movie in "$out"/movies/*.swf; do
  name=$(basename "$movie" .swf)
  /usr/bin/time -f '%e %M' -o "$out/$name.time" timeout 120 "$build/swf2png" "$movie" 0 "$out/$name.png" 640 480 \
    >/dev/null 2>&1 || true
  read -r secs kb <"$out/$name.time" || true
  printf '%-24s %8s %10s\n' "$name" "${secs:-?}" "$(( ${kb:-0} / 1024 ))"
done
