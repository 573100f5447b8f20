#!/usr/bin/env bash
# Sets up a Debian 12 machine for Tarvelo, builds it into build/ and then either starts the game or runs every
# test headless.
#
#   tools/setup.sh run     install what is missing, build, start build/tarvelo
#   tools/setup.sh test    install what is missing (test tools too), build, run all tests
#
# Packages are installed with apt-get only when missing; as a user other than root, sudo is used for that.
set -euo pipefail

mode=${1:-run}
case "$mode" in run|test) ;; *) echo "usage: $0 run|test" >&2; exit 2 ;; esac
cd "$(dirname "$0")/.."

run_packages=(
  build-essential cmake ninja-build pkg-config zlib1g-dev liblzma-dev
  qt6-base-dev qt6-svg-dev qt6-multimedia-dev libqt6svg6 qt6-qpa-plugins qt6-translations-l10n libx11-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  fonts-comic-neue fonts-comfortaa fonts-sil-andika fonts-liberation2 fonts-dejavu-core
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev python3 python3-yaswfp
  clang libclang-rt-14-dev clang-format clang-tidy xvfb xauth xdotool x11-utils imagemagick
  dpkg-dev lintian desktop-file-utils appstream
)

packages=("${run_packages[@]}")
[ "$mode" = test ] && packages+=("${test_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVELO_WERROR=ON
start=$SECONDS
cmake --build build -j"$jobs"
echo "build: $((SECONDS - start)) s"

if [ "$mode" = run ]; then
  exec build/tarvelo
fi

export QT_QPA_PLATFORM=offscreen
start=$SECONDS
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 600
echo "tests: $((SECONDS - start)) s"
