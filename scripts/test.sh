#!/usr/bin/env bash
# Sets everything up and runs every test twice: a normal build, then a build with
# AddressSanitizer and UndefinedBehaviorSanitizer. Both must pass.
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
