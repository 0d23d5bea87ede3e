#!/usr/bin/env bash
# Builds the Debian packages with CPack (build-deb/, installed under /usr), checks them with
# lintian (errors fail, warnings are listed), unpacks them into a scratch root and builds
# and runs examples/hello against that copy through pkg-config and find_package.
set -euo pipefail
echo "== Debian packages: build, lintian, unpack into a scratch root, build a game against them =="
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build-deb"
"$root/scripts/build.sh" build-deb -DCMAKE_INSTALL_PREFIX=/usr -DMAZEBLAST_BINDIR=games \
  -DTSX_BUILD_TESTS=OFF -DTSX_BUILD_EXAMPLES=OFF
rm -f "$dir"/*.deb
(cd "$dir" && cpack -G DEB > cpack.log 2>&1) || { cat "$dir/cpack.log"; exit 1; }
ls -l "$dir"/*.deb | sed "s|$dir/||" | awk '{ printf "%-32s %8d bytes\n", $NF, $5 }'
verdict=0
report=$(lintian --fail-on error --tag-display-limit 0 "$dir"/*.deb 2>&1) || verdict=$?
echo "$report" | grep -v 'root privileges' || true
[ "$verdict" -eq 0 ] || { echo "lintian reports errors"; exit 1; }
echo "lintian: no errors"
"$root/tests/install_smoke.sh" --debs "$dir" "$root"
