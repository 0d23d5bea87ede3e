#!/usr/bin/env bash
# Runs the normal build's whole suite (mazeblast's end-to-end suites among it) and the
# examples' headless runs again on sdl12-compat, the SDL 1.2 over SDL2 that most
# distributions now ship as their only libSDL-1.2.so.0. Debian installs it beside the
# classic one (libsdl1.2-compat); the library path selects it, so the mixer, net and SMPEG
# libraries run on it too. Expects build-test from the normal stage.
# Usage: test_compat.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/${1:-build-test}
compat_lib=$(dpkg -L libsdl1.2-compat | grep '/libSDL-1\.2\.so\.0$' | head -n 1)
[ -n "$compat_lib" ] || { echo "libsdl1.2-compat is not installed" >&2; exit 1; }
export LD_LIBRARY_PATH=$(dirname "$compat_lib")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# Fails unless every program named loads libSDL-1.2.so.0 from the sdl12-compat folder.
check_loaded() {
  local program loaded
  for program in "$@"; do
    loaded=$(ldd "$program" | awk '$1 == "libSDL-1.2.so.0" { print $3 }')
    if [ "$(readlink -f "$loaded")" != "$(readlink -f "$compat_lib")" ]; then
      echo "$program loads '$loaded', not sdl12-compat's $compat_lib" >&2
      exit 1
    fi
  done
}

echo "== sdl12-compat: $(readlink -f "$compat_lib") =="
check_loaded "$build/libtessarix.so" "$build/tests/01_engine_test" "$build/tests/08_video_test" \
  "$build/demo/mazeblast" "$build/examples/film/tessarix_film"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"

echo "== sdl12-compat: the examples, headless =="
(cd "$build/examples/hello" && ./tessarix_hello --frames 40)
(cd "$build/examples/menu" && ./tessarix_menu --frames 40)
(cd "$build/examples/sound" && ./tessarix_sound --seconds 1)
# A film that does not play shows at most one frame.
frames=$(cd "$build/examples/film" && ./tessarix_film --fx 3 | awk '/frames shown/ { print $2 }')
[ "${frames:-0}" -gt 1 ] || { echo "the film example showed ${frames:-no} frames" >&2; exit 1; }
echo "sdl12-compat stage passed"
