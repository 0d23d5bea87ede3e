#!/bin/sh
# Makes docs/menu.png, the title menu with the mouse resting on "Host a network game", on a
# virtual X display. Needs Debian's xvfb, x11-apps, xdotool and imagemagick.
#
#   demo/assets/menu_screenshot.sh [BUILD_DIR]      (default: build)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
if [ -z "${MAZEBLAST_ON_XVFB:-}" ]; then
  MAZEBLAST_ON_XVFB=1 exec xvfb-run -a -s "-screen 0 640x480x24" "$0" "$build"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$build/demo"
SDL_AUDIODRIVER=dummy ./mazeblast > "$work/game.out" 2>&1 &
game=$!
sleep 3
xdotool mousemove 320 156
sleep 1
xwd -root -silent > "$work/menu.xwd"
kill "$game"
convert "$work/menu.xwd" "$root/docs/menu.png"
echo "wrote $root/docs/menu.png"
