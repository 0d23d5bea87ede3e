#!/usr/bin/env bash
# Installs the kit into a scratch place as a user would, then builds the hello example
# against the installed copy twice, as a game would (pkg-config, then find_package), runs
# it headless for a few frames, and starts the installed programs from there.
#
#   install_smoke.sh BUILD_DIR SOURCE_DIR          cmake --install into a scratch prefix
#   install_smoke.sh --debs DEB_DIR SOURCE_DIR     the Debian packages unpacked into a scratch root
set -euo pipefail
mode=install
if [ "$1" = "--debs" ]; then mode=debs; shift; fi
from_dir=$1
source_dir=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

if [ "$mode" = debs ]; then
  for package in "$from_dir"/*.deb; do dpkg-deb -x "$package" "$stage/root"; done
  prefix="$stage/root/usr"
else
  cmake --install "$from_dir" --prefix "$stage/prefix" > "$stage/install.log"
  prefix="$stage/prefix"
fi
# The umbrella header and every area header it includes are installed beside it.
for header in "$source_dir"/Source/tessarix/*.h; do
  test -f "$prefix/include/tessarix/$(basename "$header")" \
    || { echo "not installed: include/tessarix/$(basename "$header")"; exit 1; }
done
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig:$prefix/lib/x86_64-linux-gnu/pkgconfig"
version=$(pkg-config --modversion tessarix)
libdir=$(pkg-config --variable=libdir tessarix)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# A program built with pkg-config's flags alone needs the loader told where the library is.
# shellcheck disable=SC2046
g++ -std=c++17 -o "$stage/hello_pc" "$source_dir/examples/hello/hello.cpp" $(pkg-config --cflags --libs tessarix)
(cd "$stage" && LD_LIBRARY_PATH="$libdir" ./hello_pc --frames 5)

cmake -S "$source_dir/examples/hello" -B "$stage/hello_cmake" -DCMAKE_PREFIX_PATH="$prefix" > "$stage/cmake.log"
cmake --build "$stage/hello_cmake" > "$stage/build.log"
(cd "$stage" && "$stage/hello_cmake/tessarix_hello" --frames 5)
echo "installed library works through pkg-config and find_package"

# The installed programs find the installed library by their own run path, with no help
# from the loader's environment, and print the library's version.
expect_version() {  # PROGRAM_OUTPUT EXPECTED
  [ "$1" = "$2" ] || { echo "expected '$2', got '$1'"; exit 1; }
}
unset LD_LIBRARY_PATH
if [ -x "$prefix/bin/dpf" ]; then
  expect_version "$("$prefix/bin/dpf" --version)" "dpf (Tessarix) $version"
  echo "installed dpf starts"
fi
games_dir="$prefix/bin"
[ -x "$prefix/games/mazeblast" ] && games_dir="$prefix/games"
if [ -x "$games_dir/mazeblast" ]; then
  mkdir -p "$stage/home" "$stage/elsewhere"
  expect_version "$(HOME="$stage/home" "$games_dir/mazeblast" --version)" "mazeblast (Tessarix) $version"
  # Started from a directory without its data, the game plays with the installed data.
  (cd "$stage/elsewhere" && HOME="$stage/home" "$games_dir/mazeblast" --frames 3 --dump 3:state.txt)
  test -s "$stage/home/.local/share/mazeblast/state.txt" || { echo "mazeblast did not play"; exit 1; }
  echo "installed mazeblast plays with its installed data"
fi
