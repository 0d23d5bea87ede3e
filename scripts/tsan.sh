#!/usr/bin/env bash
# Runs the suites whose code has threads (engine, sound, video, network, and mazeblast's
# network games) in a ThreadSanitizer build; any report fails the stage.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
suites=(01_engine_test 08_sound_test 08_video_test 09_network_test 10_game_network_test)
dir=build-tsan
TSX_TARGETS="${suites[*]}" "$root/scripts/build.sh" "$dir" -DTSX_BUILD_TESTS=ON -DTSX_TSAN=ON \
  -DTSX_BUILD_EXAMPLES=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
# ThreadSanitizer cannot follow a child forked from a threaded program that starts threads
# of its own: the film cases that play a film in such a child (so that a hang or crash of
# the decoder fails the case instead of the suite) run in the other builds only.
export GTEST_FILTER="-Video.FilmsTheDecoderWouldHangOrCrashOnAreRefusedBeforeItSeesThem:Video.FilmWithoutSoundPlaysSilentlyWhenItsSoundWouldGoThroughTheMixer:Video.EscapeIsSeenWhileThePictureWaitsForItsSound"
TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 suppressions=$root/tests/tsan.supp" \
  ctest --test-dir "$root/$dir" --output-on-failure -j"$(nproc)" -R "^($(IFS='|'; echo "${suites[*]}"))\$"
