#!/usr/bin/env bash
# Sets everything up and runs every test: the normal build's suite on classic SDL 1.2 and
# again on sdl12-compat, the API reference, the Debian packages, the window tests under
# Xvfb, the suite under AddressSanitizer + UndefinedBehaviorSanitizer and the threaded
# suites under ThreadSanitizer, the fuzz targets, and the web build in a browser. All must pass.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

echo "== normal build =="
"$root/scripts/build.sh" build-test -DTSX_BUILD_TESTS=ON
ctest --test-dir "$root/build-test" --output-on-failure -j"$(nproc)"
"$root/scripts/test_compat.sh" build-test

"$root/scripts/docs.sh"
"$root/scripts/packages.sh"
"$root/scripts/window_test.sh"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build =="
"$root/scripts/build.sh" build-asan -DTSX_BUILD_TESTS=ON -DTSX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$root/build-asan" --output-on-failure -j"$(nproc)"

echo "== ThreadSanitizer build: the suites with threads =="
"$root/scripts/tsan.sh"

echo "== fuzz targets: a short, fixed run of each on its corpus =="
"$root/scripts/fuzz.sh"
"$root/scripts/web_test.sh" build-test
