#!/usr/bin/env bash
# Builds mazeblast for the browser: build-web/ then holds mazeblast.html, mazeblast.js,
# mazeblast.wasm and mazeblast.data, which any static web server can serve.
#
#   scripts/web.sh [NATIVE_BUILD_DIR]     the game's data come from that native build
#                                         (default build-test when it exists, else build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
native=${1:-}
if [ -z "$native" ]; then
  native=build
  [ -f "$root/build-test/CMakeCache.txt" ] && native=build-test
fi

# The package and the maze are made by the native asset builder.
if [ ! -f "$root/$native/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$root/$native" -DTSX_BUILD_TESTS=OFF > "$root/$native.configure.log" 2>&1 \
    || { cat "$root/$native.configure.log"; exit 1; }
fi
cmake --build "$root/$native" --target mazeblast_assets -j"$(nproc)" > /dev/null
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$root/$native/CMakeCache.txt"; }

# emscripten's optimiser runs on Debian's node modules.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
launcher=()
if command -v ccache > /dev/null; then
  export CCACHE_BASEDIR="$root"
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
emcmake cmake -S "$root/web" -B "$root/build-web" "${launcher[@]}" -DTSX_DATA_DIR="$root/$native/demo" \
  -DTSX_DPF_KEY="$(cache_value TSX_DPF_KEY)" -DTSX_DPF_KEY_MASK="$(cache_value TSX_DPF_KEY_MASK)" \
  -DTSX_DPF_SCRAMBLE="$(cache_value TSX_DPF_SCRAMBLE)" > "$root/build-web.configure.log" 2>&1 \
  || { cat "$root/build-web.configure.log"; exit 1; }
cmake --build "$root/build-web" -j"$(nproc)"
cp "$root/web/mazeblast.html" "$root/build-web/mazeblast.html"
echo "build-web/mazeblast.html is ready: serve build-web/ (python3 -m http.server -d build-web) and open it."
