#!/usr/bin/env bash
# Sets everything up, builds, and starts the main program (mazeblast when it is built,
# otherwise the hello example). Extra arguments go to the program.
# The build is quiet unless it fails (its output is then shown); once the tree is
# configured, a relaunch only brings the program itself up to date.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
log="$root/build.run.log"
if [ -f "$root/build/demo/Makefile" ]; then
  build=(cmake --build "$root/build" --target mazeblast -j"$(nproc)")
else
  build=("$root/scripts/build.sh" build -DTSX_BUILD_TESTS=OFF)
fi
if ! "${build[@]}" > "$log" 2>&1; then
  cat "$log" >&2
  echo "run.sh: the build failed (the output above is also in $log)" >&2
  exit 1
fi
if [ -x "$root/build/demo/mazeblast" ]; then
  cd "$root/build/demo" && exec ./mazeblast "$@"
fi
cd "$root/build/examples/hello" && exec ./tessarix_hello "$@"
