#!/usr/bin/env bash
# Installs the built library into a scratch prefix, then builds the hello example against
# the installed copy twice, as a game would (pkg-config, then find_package), and runs it
# headless for a few frames.
set -euo pipefail
build_dir=$1
source_dir=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

cmake --install "$build_dir" --prefix "$stage/prefix" > "$stage/install.log"
# The umbrella header and every area header it includes are installed beside it.
for header in "$source_dir"/Source/tessarix/*.h; do
  test -f "$stage/prefix/include/tessarix/$(basename "$header")" \
    || { echo "not installed: include/tessarix/$(basename "$header")"; exit 1; }
done
export PKG_CONFIG_PATH="$stage/prefix/lib/pkgconfig:$stage/prefix/lib/x86_64-linux-gnu/pkgconfig"
libdir=$(pkg-config --variable=libdir tessarix)
export LD_LIBRARY_PATH="$libdir"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# shellcheck disable=SC2046
g++ -std=c++17 -I"$source_dir/examples/common" -o "$stage/hello_pc" "$source_dir/examples/hello/hello.cpp" $(pkg-config --cflags --libs tessarix)
(cd "$stage" && ./hello_pc --frames 5)

cmake -S "$source_dir/examples/hello" -B "$stage/hello_cmake" -DCMAKE_PREFIX_PATH="$stage/prefix" > "$stage/cmake.log"
cmake --build "$stage/hello_cmake" > "$stage/build.log"
(cd "$stage" && "$stage/hello_cmake/tessarix_hello" --frames 5)
echo "installed library works through pkg-config and find_package"
