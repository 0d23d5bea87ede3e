#!/usr/bin/env bash
# Sets everything up, builds, and starts the main program (mazeblast when it is built,
# otherwise the hello example). Extra arguments go to the program.
# The build is quiet unless it fails (its output is then shown in full); a relaunch with
# nothing changed since the last build starts the program at once.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
log="$root/build.run.log"
program="$root/build/demo/mazeblast"
# True when no source, data builder or build file is newer than the built program.
up_to_date() {
  [ -x "$program" ] && [ -z "$(find "$root/Source" "$root/demo" "$root/cmake" "$root/CMakeLists.txt" \
    -newer "$program" -print -quit 2> /dev/null)" ]
}
if up_to_date; then
  build=(true)
elif [ -f "$root/build/demo/Makefile" ]; then
  build=(cmake --build "$root/build" --target mazeblast -j"$(nproc)")
else
  build=("$root/scripts/build.sh" build -DTSX_BUILD_TESTS=OFF)
fi
if ! "${build[@]}" > "$log" 2>&1; then
  cat "$log" >&2
  echo "run.sh: the build failed (the output above is also in $log)" >&2
  exit 1
fi
[ -x "$program" ] && touch "$program"  # built from these sources, even when nothing was relinked
if [ -x "$program" ]; then
  cd "$root/build/demo" && exec ./mazeblast "$@"
fi
cd "$root/build/examples/hello" && exec ./tessarix_hello "$@"
