#!/usr/bin/env bash
# What a player meets in a real window, on a virtual X display (Xvfb, xdotool): text typed
# into the menu's fields by real key events, the volume knob dragged, a recording paced to
# the real clock; and the examples without a display. Uses the programs of build-test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-test"
work=$(mktemp -d)
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
unset SDL_VIDEODRIVER
export LC_ALL=C  # the log writes a Latin-1 dot
export SDL_AUDIODRIVER=dummy
failures=0
fail() { echo "window_test: FAIL: $*"; failures=$((failures + 1)); }

# The examples and the game with no display, and with one nobody serves: a message, an exit.
for program in "$build/examples/menu/tessarix_menu" "$build/examples/film/tessarix_film" "$build/demo/mazeblast"; do
  [ -x "$program" ] || continue
  for display in "" ":97"; do
    status=0
    output=$(cd "$work" && DISPLAY=$display timeout 20 "$program" 2>&1) || status=$?
    case "$status:$output" in
      124:*) fail "$(basename "$program") with DISPLAY='$display' did not exit" ;;
      0:*) fail "$(basename "$program") with DISPLAY='$display' exited with 0" ;;
      *"no window can be opened"*headless*) ;;
      *) fail "$(basename "$program") with DISPLAY='$display' said: $output" ;;
    esac
  done
done

# The film example without a sound device blames the device and plays its film silently;
# its own film lasts long enough to try the effect keys.
film="$build/examples/film/tessarix_film"
if [ -x "$film" ]; then
  output=$(cd "$work" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=no-such-device timeout 60 "$film" 2>&1 || true)
  case "$output" in
    *"sound device"*"silently"*) ;;
    *) fail "the film example without sound said: $(echo "$output" | grep -v Warning)" ;;
  esac
  shown=$(echo "$output" | sed -n 's/^tessarix_film: \([0-9]*\) frames shown.*/\1/p')
  if [ -f "$build/examples/film/example_film.mpg" ] && ! [ "${shown:-0}" -ge 250 ] 2> /dev/null; then
    fail "the film example showed '$shown' frames of its twelve-second film"
  fi
fi
# The sound example keeps its package and log beside itself, not where it was started.
sound="$build/examples/sound/tessarix_sound"
if [ -x "$sound" ]; then
  (cd "$work" && SDL_AUDIODRIVER=dummy timeout 30 "$sound" --seconds 1 > /dev/null 2>&1 || true)
  [ -e "$work/sound_example.dpf" ] || [ -e "$work/sound.log" ] && fail "the sound example wrote into the directory it was started from"
fi

# A display of our own.
exec 3< <(Xvfb -displayfd 1 -screen 0 800x600x24 -nolisten tcp 2> /dev/null & echo "pid $!"; wait)
read -r _ xvfb <&3
read -r number <&3
export DISPLAY=":$number"
game="$work/game"
mkdir -p "$game"
cp "$build/demo/graficos.dpf" "$build/demo/map01.txt" "$game/"

# Starts mazeblast in the game directory with those arguments and waits for its window.
start_game() {
  (cd "$game" && exec "$build/demo/mazeblast" "$@" > "$game/out.txt" 2>&1) &
  pid=$!
  window=$(timeout 20 xdotool search --sync --name "Maze Blast" | head -1) || { fail "no window for $*"; return 1; }
  xdotool windowmove --sync "$window" 0 0 2> /dev/null || true
  sleep 1
}
# Waits for the game to exit (at most 20 s).
wait_game() {
  for _ in $(seq 200); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2> /dev/null && { kill "$pid"; fail "mazeblast did not exit"; }
  wait "$pid" || true
}

# The menu: type into the name field, drag the volume knob, quit.
if start_game; then
  xdotool mousemove 345 270 click 1 sleep 0.3
  for _ in 1 2 3 4 5 6; do xdotool key --delay 60 BackSpace; done
  xdotool type --delay 90 'Al:Ce_0123456789xyz'
  xdotool mousemove 439 304 sleep 0.2 mousedown 1 sleep 0.2 mousemove 380 304 sleep 0.2 \
    mousemove 300 360 sleep 0.3 mouseup 1 sleep 0.3
  xdotool key Escape
  wait_game
  line=$(grep -a "Menu left" "$game/mazeblast.log" || true)
  case "$line" in
    *"name 'Al:Ce_012345678'"*) ;;
    *) fail "the name field holds the wrong text: $line" ;;
  esac
  volume=$(echo "$line" | sed -n 's/.*volume \([0-9]*\).*/\1/p')
  if ! [ "${volume:-0}" -ge 30 ] 2> /dev/null || [ "$volume" -gt 45 ]; then
    fail "the dragged volume is '$volume', not about 37: $line"
  fi
fi

# A recording in a window runs at 20 logic frames per second of real time.
if start_game --record "$game/window.rpl"; then
  sleep 3
  xdotool key Escape
  wait_game
  frames=$(sed -n 's/^mazeblast: \([0-9]*\) logic frames.*/\1/p' "$game/out.txt")
  if [ -z "$frames" ] || [ "$frames" -lt 40 ] || [ "$frames" -gt 100 ]; then
    fail "about 4 s of recording gave '$frames' logic frames: $(cat "$game/out.txt")"
  fi
fi

[ "$failures" -eq 0 ] && echo "window_test: all passed"
exit $((failures > 0))
