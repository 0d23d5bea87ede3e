#!/usr/bin/env bash
# Installs the Debian packages Tessarix needs to build, test and benchmark.
# Idempotent: does nothing when everything is already there. Uses sudo when not root.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config clang
  libsdl1.2-dev libsdl-mixer1.2-dev libsmpeg-dev libsdl-net1.2-dev libucl-dev libtinyxml-dev
  libvorbis-dev
  libsdl-ttf2.0-dev fonts-dejavu-core
  libgtest-dev libbenchmark-dev zlib1g-dev
  doxygen lintian
  libsdl1.2-compat
  libsdl-image1.2-dev
  xvfb xdotool
  emscripten chromium
  ccache ffmpeg
)

missing=()
installed=" $(dpkg-query -W -f='${Package}:${Status}\n' "${PACKAGES[@]}" 2>/dev/null |
  sed -n 's/:install ok installed$//p' | sed 's/:.*//' | tr '\n' ' ') "
for package in "${PACKAGES[@]}"; do
  [[ "$installed" == *" $package "* ]] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
