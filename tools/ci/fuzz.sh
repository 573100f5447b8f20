#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for a bounded time from its seed corpus.
#
#   tools/ci/fuzz.sh [SECONDS]      seconds per target (default 30)
#
# The fuzz targets live beside their tests, so the tests stay configured (only the fuzz targets are built). A
# crash, a sanitizer report, a time-out or an out-of-memory ends the script with the fuzzer's non-zero code;
# the input that caused it is left in build-fuzz/fuzz-artifacts/.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-30}
build=${TARVELO_FUZZ_BUILD:-build-fuzz}
jobs=${JOBS:-2}

# Warnings stop the normal build (tools/setup.sh); here they are only reported: GCC and clang warn falsely
# (maybe-uninitialized) once the sanitizers change what gets inlined.
# Line tables only, as in the sanitizer build: enough for the file and line of every frame of a report.
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" -DTARVELO_FUZZ=ON -DTARVELO_TESTS=ON -DTARVELO_BENCH=OFF -DTARVELO_WERROR=OFF
cmake --build "$build" -j"$jobs" --target swf_fuzz_reader fuzz_score_file fuzz_captions

artifacts=$build/fuzz-artifacts
mkdir -p "$artifacts"
export QT_QPA_PLATFORM=offscreen
# System font caches reached by device-font text are kept for the process lifetime.
export LSAN_OPTIONS=suppressions=$PWD/tests/media/swf/lsan-suppressions.txt
status=0
# A unit is a hang past 30 s: with the fuzzer's instrumentation on a busy machine, a movie whose frames use all
# the filter work a frame may have runs up to about 20 s.
run() {  # run NAME FUZZER MAX_LEN SEED_DIR...
  local name=$1 fuzzer=$2 maxlen=$3
  shift 3
  local corpus=$build/corpus-$name
  mkdir -p "$corpus"
  echo "== $name: $seconds s"
  if ! "$fuzzer" "$corpus" "$@" -max_total_time="$seconds" -max_len="$maxlen" -timeout=30 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/$name-" 2>"$build/fuzz-$name.log"; then
    status=1
    echo "$name: FAILED (see $build/fuzz-$name.log)"
    tail -n 40 "$build/fuzz-$name.log"
  fi
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb|^Done|cov:' "$build/fuzz-$name.log" | tail -n 4
}
run swf-reader "$build/swf_fuzz_reader" 65536 tests/media/swf/corpus
run score-file "$build/fuzz_score_file" 4096 tests/scores/fixtures
run captions "$build/fuzz_captions" 8192 tests/media/audio/captions
exit $status
