#!/usr/bin/env bash
# The public headers speak only SDL 1.2 and the kit's own types: no type of SDL_mixer,
# SDL_net, TinyXML or SMPEG (nor their headers) may appear in them.
set -euo pipefail
source_dir=$1
includes='^\s*#\s*include\s*[<"].*(SDL_mixer|SDL_net|tinyxml|smpeg)'
types='\bMix_|\bTCPsocket\b|\bUDPsocket\b|\bIPaddress\b|\bSDLNet_|\bTiXml|\bSMPEG'
headers=("$source_dir/Source/tessarix.h" "$source_dir"/Source/tessarix/*.h)
if grep -nEi "$includes" "${headers[@]}" || grep -nE "$types" "${headers[@]}"; then
  echo "a public header names a type of a library the kit keeps private"
  exit 1
fi
echo "public headers name no private library types"
