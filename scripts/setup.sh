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
  emscripten chromium
)

missing=()
for package in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
