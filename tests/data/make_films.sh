#!/usr/bin/env bash
# Makes the small MPEG-1 films the video tests, benchmark and example play (needs ffmpeg;
# the films are committed, so building and testing do not). SMPEG reads system streams
# written in 2048-byte packets at the Video CD mux rate.
#   film_sound.mpg        64x48, 25 frames at 25 fps, colour test pattern, 440 Hz tone in MPEG audio
#   film_silent.mpg       the same picture without a sound stream
#   sound_only.mpg        the tone alone: an MPEG system stream with no picture
#   film_video.m1v        the picture of film_silent.mpg as an elementary video stream
# Films SMPEG cannot play as they are, for the player's refusals and fallbacks:
#   film_default_mux.mpg  film_sound.mpg in ffmpeg's default MPEG mux: SMPEG decodes no picture of it
#   film_22khz_mono.mpg   half a second of the film with its tone as 22050 Hz mono MPEG-2 audio at 128 kbit/s
#   film_24khz_mono.mpg   the same at 24000 Hz and 160 kbit/s: SMPEG misreads the headers of both (the rate
#                         or the MPEG version) and its picture then waits for sound that never comes
#   film_mpeg2_ps.mpg     one frame and 0.04 s of the tone in an MPEG-2 program stream (a DVD's VOB mux)
set -euo pipefail
cd "$(dirname "$0")"
picture=(-f lavfi -i testsrc=size=64x48:rate=25:duration=1)
tone=(-f lavfi -i sine=frequency=440:sample_rate=32000:duration=1)
video=(-c:v mpeg1video -q:v 6 -g 12 -bf 0)
exact=(-fflags +bitexact -flags:v +bitexact -flags:a +bitexact -map_metadata -1)
vcd=(-f mpeg -packetsize 2048 -muxrate 1411200)
ffmpeg -y -loglevel error "${picture[@]}" "${tone[@]}" "${video[@]}" -c:a mp2 -b:a 32k -ac 1 "${exact[@]}" "${vcd[@]}" \
  film_sound.mpg
ffmpeg -y -loglevel error "${picture[@]}" "${video[@]}" -an "${exact[@]}" "${vcd[@]}" film_silent.mpg
ffmpeg -y -loglevel error "${tone[@]}" -c:a mp2 -b:a 32k -ac 1 "${exact[@]}" "${vcd[@]}" sound_only.mpg
ffmpeg -y -loglevel error -i film_silent.mpg -c copy "${exact[@]}" -f mpeg1video film_video.m1v
ffmpeg -y -loglevel error "${picture[@]}" "${tone[@]}" "${video[@]}" -c:a mp2 -b:a 32k -ac 1 "${exact[@]}" -f mpeg \
  film_default_mux.mpg
for misread in 22050:128k:22khz 24000:160k:24khz; do
  IFS=: read -r rate rate_bits name <<< "$misread"
  ffmpeg -y -loglevel error "${picture[@]}" "${tone[@]}" "${video[@]}" -c:a mp2 -b:a "$rate_bits" -ac 1 -ar "$rate" \
    -t 0.5 "${exact[@]}" "${vcd[@]}" "film_${name}_mono.mpg"
done
ffmpeg -y -loglevel error "${picture[@]}" "${tone[@]}" "${video[@]}" -c:a mp2 -b:a 32k -ac 1 -t 0.04 "${exact[@]}" \
  -f vob film_mpeg2_ps.mpg
