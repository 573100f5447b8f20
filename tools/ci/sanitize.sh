#!/usr/bin/env bash
# Builds the program and every test with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ and runs
# the whole test suite under them, headless.
#
#   tools/ci/sanitize.sh [--soak]     --soak: also the long soak run (10^6 movement ticks) under the sanitizers
#
# Leak checking is off: Qt, fontconfig and GStreamer keep process-lifetime allocations that LeakSanitizer reports
# at exit; memory growth during a run is checked by the soak test instead.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${TARVELO_ASAN_BUILD:-build-asan}
jobs=${JOBS:-2}

# Warnings stop the normal build (tools/setup.sh); here they are only reported: GCC and clang warn falsely
# (maybe-uninitialized) once the sanitizers change what gets inlined.
# Line tables (-g1) are all a sanitizer report needs for file and line in every frame; full debug information
# only makes the build and its links slower.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DTARVELO_SANITIZE=ON -DTARVELO_BENCH=OFF -DTARVELO_WERROR=OFF
start=$SECONDS
cmake --build "$build" -j"$jobs"
echo "sanitizer build: $((SECONDS - start)) s"

export QT_QPA_PLATFORM=offscreen
# No strict string checks: libxkbcommon-x11 calls strndup on counted, unterminated names when the real X platform
# starts (the full-screen tests under Xvfb), which those checks report as an overflow.
export ASAN_OPTIONS=detect_leaks=0:halt_on_error=1:abort_on_error=0:detect_stack_use_after_return=0:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
start=$SECONDS
ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 900
echo "sanitizer tests: $((SECONDS - start)) s"

if [ "${1:-}" = --soak ]; then
  python3 tests/soak/run-soak.py --sim "$build/tarvelo-sim" --ticks 1e6
fi
