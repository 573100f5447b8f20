#!/bin/sh
# Runs the movie-reader fuzzer for SECONDS seconds (default 60), starting from the seed
# corpus. Builds nothing: configure and build the fuzzer first, e.g.
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DTARVELO_FUZZ=ON
#   cmake --build build-fuzz --target swf_fuzz_reader
# FUZZER=/path/to/swf_fuzz_reader overrides where the binary is looked for. Exit code: the fuzzer's (non-zero for
# a crash, a sanitizer report, a time-out or running out of memory), or 77 when there is no fuzzer to run.
set -eu
seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
fuzzer=${FUZZER:-}
if [ -z "$fuzzer" ]; then
  for candidate in "$root/build-fuzz/swf_fuzz_reader" "$root/build-swf-fuzz/swf_fuzz_reader"; do
    if [ -x "$candidate" ]; then fuzzer=$candidate; break; fi
  done
fi
if [ -z "$fuzzer" ] || [ ! -x "$fuzzer" ]; then
  echo "run-fuzz.sh: no fuzzer binary found (build swf_fuzz_reader with -DTARVELO_FUZZ=ON); skipping"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus"
cp "$here"/corpus/* "$work/corpus/"
cd "$work"
status=0
LSAN_OPTIONS=suppressions="$here/lsan-suppressions.txt" QT_QPA_PLATFORM=offscreen "$fuzzer" "$work/corpus" -max_total_time="$seconds" -max_len=65536 \
  -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 >"$work/log" 2>&1 || status=$?
tail -n 25 "$work/log"
exit $status
