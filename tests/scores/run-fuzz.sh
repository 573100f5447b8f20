#!/bin/sh
# Runs the score-file fuzzer for SECONDS (default 60) if it has been built.
# Build it first in a separate folder:
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DTARVELO_FUZZ=ON && cmake --build build-fuzz --target fuzz_score_file
# The folder can be chosen with TARVELO_FUZZ_BUILD; the corpus grows in $TARVELO_FUZZ_BUILD/corpus-score-file.
set -eu
seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${TARVELO_FUZZ_BUILD:-$root/build-fuzz}
fuzzer=$build/fuzz_score_file
if [ ! -x "$fuzzer" ]; then
  echo "run-fuzz.sh: $fuzzer is not built; nothing to run" >&2
  exit 0
fi
corpus=$build/corpus-score-file
mkdir -p "$corpus"
exec "$fuzzer" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 "$corpus" "$here/fixtures"
