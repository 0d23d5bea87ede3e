#!/usr/bin/env bash
# The browser stage of the test command: builds the web version (scripts/web.sh) and plays
# a key script and a replay in headless Chromium against the native game of the same tree.
#
#   scripts/web_test.sh [NATIVE_BUILD_DIR]           (default build-test)
#   scripts/web_test.sh [NATIVE_BUILD_DIR] --bench N  web/native frame time, N interleaved rounds
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
native=${1:-build-test}
shift || true
echo "== web build in headless Chromium =="
started=$(date +%s)
"$root/scripts/web.sh" "$native" > "$root/build-web.build.log" 2>&1 || { tail -40 "$root/build-web.build.log"; exit 1; }
cmake --build "$root/$native" --target mazeblast -j"$(nproc)" > /dev/null
check=(python3 "$root/web/browser_check.py" --web "$root/build-web" --native "$root/$native/demo/mazeblast"
       --data "$root/$native/demo" --script "$root/demo/assets/screenshot_script.txt")
if [ "${1:-}" = "--bench" ]; then
  "${check[@]}" --frames 600 --bench "${2:-5}"
else
  "${check[@]}" --frames 120 --shot 0 --shot 40 --shot 77 --shot 120
fi
echo "web stage: $(( $(date +%s) - started )) s"
