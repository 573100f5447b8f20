#!/usr/bin/env bash
# The house rules a machine can check: every tracked C++ file is formatted as .clang-format says, and clang-tidy's
# bugprone checks (.clang-tidy) find nothing in src/. Needs the normal build's compile_commands.json, so it runs
# after tools/setup.sh.
#
#   tools/ci/lint.sh [BUILD_DIR]      default build/
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
jobs=${JOBS:-2}

echo "== clang-format"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

echo "== clang-tidy (bugprone) on src/"
[ -f "$build/compile_commands.json" ] || { echo "no $build/compile_commands.json: build first" >&2; exit 2; }
# Generated sources (moc, resources) live in the build folder and are left out; headers follow .clang-tidy's filter.
run-clang-tidy -p "$build" -j "$jobs" -quiet "^$PWD/src/.*\.cpp$" >"$build/clang-tidy.log" 2>&1 || {
  grep -E 'warning:|error:' "$build/clang-tidy.log" | sort -u
  exit 1
}
echo "clang-tidy: no findings"
