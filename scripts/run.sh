#!/usr/bin/env bash
# Sets everything up, builds, and starts the main program (mazeblast when it is built,
# otherwise the hello example). Extra arguments go to the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" build -DTSX_BUILD_TESTS=OFF
if [ -x "$root/build/demo/mazeblast" ]; then
  cd "$root/build/demo" && exec ./mazeblast "$@"
fi
cd "$root/build/examples/hello" && exec ./tessarix_hello "$@"
