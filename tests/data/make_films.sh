#!/usr/bin/env bash
# Makes the small MPEG-1 films the video tests, benchmark and example play (needs ffmpeg;
# the films are committed, so building and testing do not). SMPEG reads system streams
# written in 2048-byte packets at the Video CD mux rate.
#   film_sound.mpg   64x48, 25 frames at 25 fps, colour test pattern, 440 Hz tone in MPEG audio
#   film_silent.mpg  the same picture without a sound stream
#   sound_only.mpg   the tone alone: an MPEG system stream with no picture
set -euo pipefail
cd "$(dirname "$0")"
picture=(-f lavfi -i testsrc=size=64x48:rate=25:duration=1)
tone=(-f lavfi -i sine=frequency=440:sample_rate=32000:duration=1)
video=(-c:v mpeg1video -q:v 6 -g 12 -bf 0)
exact=(-fflags +bitexact -flags:v +bitexact -flags:a +bitexact -map_metadata -1)
ffmpeg -y -loglevel error "${picture[@]}" "${tone[@]}" "${video[@]}" -c:a mp2 -b:a 32k -ac 1 \
  "${exact[@]}" -f mpeg -packetsize 2048 -muxrate 1411200 film_sound.mpg
ffmpeg -y -loglevel error "${picture[@]}" "${video[@]}" -an "${exact[@]}" -f mpeg -packetsize 2048 -muxrate 1411200 film_silent.mpg
ffmpeg -y -loglevel error "${tone[@]}" -c:a mp2 -b:a 32k -ac 1 "${exact[@]}" -f mpeg -packetsize 2048 -muxrate 1411200 \
  sound_only.mpg
