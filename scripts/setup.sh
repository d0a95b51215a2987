#!/usr/bin/env bash
# Installs what Tonara needs on Debian 12 (only what is missing), then configures and builds it.
# Usage: bash scripts/setup.sh [--program] [build-folder]
#   --program: only what the program needs, and only the program is built (scripts/run.sh);
#   without it the test tools are installed too and every test is built (scripts/test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
program_only=0
if [ "${1:-}" = --program ]; then program_only=1; shift; fi
build=${1:-build}

packages=(
  cmake ninja-build g++ pkg-config ccache dpkg-dev help2man
  qt6-base-dev
  libcurl4-openssl-dev libpcre2-dev libicu-dev
  libavfilter-dev libpulse-dev
  ffmpeg
)
test_packages=(
  libgtest-dev python3 openssl
  xvfb xauth x11-utils pulseaudio pulseaudio-utils espeak-ng locales fonts-dejavu-core
  desktop-file-utils appstream file librsvg2-bin lintian
  parallel gdb clang libclang-rt-14-dev
  openbox
)
((program_only)) || packages+=("${test_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=""; [ "$(id -u)" = 0 ] || sudo="sudo"
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The tests check number formatting under a comma-decimal locale.
if ((!program_only)) && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  $sudo sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  $sudo locale-gen >/dev/null
fi

source scripts/build-cache.sh
testing=ON; ((program_only)) && testing=OFF
cmake -S . -B "$build" -G Ninja -DBUILD_TESTING=$testing >/dev/null
cmake --build "$build"
