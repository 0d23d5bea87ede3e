#!/usr/bin/env bash
# Writes the API reference with doxygen into build-docs/docs/api/index.html. Any warning,
# an undocumented public name among them, fails (the list is printed).
set -euo pipefail
echo "== API reference (doxygen, warnings are errors) =="
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build-docs"
cmake -S "$root" -B "$dir" -DTSX_BUILD_TESTS=OFF -DTSX_BUILD_DEMO=OFF -DTSX_BUILD_EXAMPLES=OFF \
  > "$root/build-docs.configure.log" 2>&1 || { cat "$root/build-docs.configure.log"; exit 1; }
cmake --build "$dir" --target docs > "$dir/docs.log" 2>&1 \
  || { cat "$dir/docs/warnings.log" "$dir/docs.log"; exit 1; }
echo "API reference: $dir/docs/api/index.html"
