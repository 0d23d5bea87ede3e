#!/usr/bin/env bash
# Configures and builds one build tree: build.sh DIR [extra cmake options...]
# (TSX_TARGETS="a b" builds only those targets).
# Uses ccache when it is installed, so that rebuilds of unchanged sources are quick.
set -euo pipefail
dir=$1; shift
root=$(cd "$(dirname "$0")/.." && pwd)
launcher=()
if command -v ccache > /dev/null; then
  export CCACHE_BASEDIR="$root"
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$root/$dir" "${launcher[@]}" "$@" > "$root/$dir.configure.log" 2>&1 || { cat "$root/$dir.configure.log"; exit 1; }
targets=()
for target in ${TSX_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$root/$dir" -j"$(nproc)" "${targets[@]}"
