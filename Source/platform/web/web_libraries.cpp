// web_libraries.cpp - the companion libraries the web build has none of. Sound (SDL_mixer),
// Ogg Vorbis, films (SMPEG) and the network (SDL_net) fail where they start: the mixer does not open,
// so a game plays silently and logs it once; a film or a connection does not open. Compressed
// package blocks are read with the kit's own NRV2B decoder, offered under libucl's names;
// compressing is not offered (this build writes packages with methods 1 and 2 only).
//
// Depends on: nrv2b (decoding), the headers of the libraries it stands in for.

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <SDL/SDL_net.h>
#include <smpeg/smpeg.h>
#include <ucl/ucl.h>
#include <vorbis/vorbisfile.h>

#include "internal/nrv2b.h"
#include "internal/png_file.h"
#include "internal/video.h"

extern "C" {

// ---- UCL: decoding only ---------------------------------------------------

int __ucl_init2(ucl_uint32, int, int, int, int, int, int, int, int, int) { return UCL_E_OK; }

int ucl_nrv2b_decompress_safe_8(const ucl_bytep src, ucl_uint srcLength, ucl_bytep dst, ucl_uintp dstLength, ucl_voidp) {
  std::uint32_t size = *dstLength;
  const int result = tsx::nrv2b::Decode(src, srcLength, dst, &size);
  *dstLength = size;
  return result;
}

int ucl_nrv2b_99_compress(const ucl_bytep, ucl_uint, ucl_bytep, ucl_uintp, ucl_progress_callback_p, int,
                          const struct ucl_compress_config_p, ucl_uintp) {
  return UCL_E_ERROR;
}

// ---- SDL_mixer: no device -------------------------------------------------

int Mix_OpenAudio(int, Uint16, int, int) {
  SDL_SetError("this build plays no sound");
  return -1;
}
void Mix_CloseAudio(void) {}
int Mix_AllocateChannels(int) { return 0; }
int Mix_QuerySpec(int*, Uint16*, int*) { return 0; }
Mix_Music* Mix_LoadMUS_RW(SDL_RWops*) { return nullptr; }
void Mix_FreeChunk(Mix_Chunk*) {}
void Mix_FreeMusic(Mix_Music*) {}
void Mix_HookMusic(void (*)(void*, Uint8*, int), void*) {}
int Mix_PlayChannelTimed(int, Mix_Chunk*, int, int) { return -1; }
int Mix_PlayMusic(Mix_Music*, int) { return -1; }
int Mix_FadeInMusic(Mix_Music*, int, int) { return -1; }
int Mix_FadeInChannelTimed(int, Mix_Chunk*, int, int, int) { return -1; }
int Mix_Volume(int, int) { return 0; }
int Mix_VolumeChunk(Mix_Chunk*, int) { return 0; }
int Mix_VolumeMusic(int) { return 0; }
int Mix_HaltChannel(int) { return 0; }
int Mix_HaltMusic(void) { return 0; }
int Mix_FadeOutChannel(int, int) { return 0; }
int Mix_FadeOutMusic(int) { return 0; }
void Mix_Pause(int) {}
void Mix_Resume(int) {}
int Mix_Paused(int) { return 0; }
void Mix_PauseMusic(void) {}
void Mix_ResumeMusic(void) {}
void Mix_RewindMusic(void) {}
int Mix_PausedMusic(void) { return 0; }
int Mix_Playing(int) { return 0; }
int Mix_PlayingMusic(void) { return 0; }
SDL_AudioSpec* Mix_LoadAIFF_RW(SDL_RWops*, int, SDL_AudioSpec*, Uint8**, Uint32*) { return nullptr; }
SDL_AudioSpec* Mix_LoadVOC_RW(SDL_RWops*, int, SDL_AudioSpec*, Uint8**, Uint32*) { return nullptr; }
SDL_AudioSpec* Mix_LoadOGG_RW(SDL_RWops*, int, SDL_AudioSpec*, Uint8**, Uint32*) { return nullptr; }

// ---- Ogg Vorbis: nothing decodes ------------------------------------------

int ov_open_callbacks(void*, OggVorbis_File*, const char*, long, ov_callbacks) { return OV_EREAD; }
int ov_clear(OggVorbis_File*) { return 0; }
vorbis_info* ov_info(OggVorbis_File*, int) { return nullptr; }

// ---- SMPEG: no films ------------------------------------------------------

SMPEG* SMPEG_new(const char*, SMPEG_Info*, int) { return nullptr; }
SMPEG* SMPEG_new_rwops(SDL_RWops*, SMPEG_Info*, int) { return nullptr; }
void SMPEG_getinfo(SMPEG*, SMPEG_Info*) {}
void SMPEG_enableaudio(SMPEG*, int) {}
void SMPEG_enablevideo(SMPEG*, int) {}
void SMPEG_delete(SMPEG*) {}
SMPEGstatus SMPEG_status(SMPEG*) { return SMPEG_ERROR; }
void SMPEG_setvolume(SMPEG*, int) {}
void SMPEG_setdisplay(SMPEG*, SDL_Surface*, SDL_mutex*, SMPEG_DisplayCallback) {}
void SMPEG_scaleXY(SMPEG*, int, int) {}
void SMPEG_play(SMPEG*) {}
void SMPEG_stop(SMPEG*) {}
char* SMPEG_error(SMPEG*) { return const_cast<char*>("this build plays no films"); }
void SMPEG_playAudioSDL(void*, Uint8*, int) {}
void SMPEG_actualSpec(SMPEG*, SDL_AudioSpec*) {}
SMPEG_Filter* SMPEG_filter(SMPEG*, SMPEG_Filter*) { return nullptr; }
SMPEG_Filter* SMPEGfilter_bilinear(void) { return nullptr; }
int SMPEG_wantedSpec(SMPEG*, SDL_AudioSpec*) { return 0; }

// ---- SDL_net: no network --------------------------------------------------

int SDLNet_Init(void) { return 0; }
void SDLNet_Quit(void) {}
int SDLNet_ResolveHost(IPaddress*, const char*, Uint16) {
  SDL_SetError("this build has no network");
  return -1;
}
TCPsocket SDLNet_TCP_Open(IPaddress*) {
  SDL_SetError("this build has no network");
  return nullptr;
}
TCPsocket SDLNet_TCP_Accept(TCPsocket) { return nullptr; }
IPaddress* SDLNet_TCP_GetPeerAddress(TCPsocket) { return nullptr; }
int SDLNet_TCP_Send(TCPsocket, const void*, int) { return 0; }
int SDLNet_TCP_Recv(TCPsocket, void*, int) { return -1; }
void SDLNet_TCP_Close(TCPsocket) {}
SDLNet_SocketSet SDLNet_AllocSocketSet(int) { return nullptr; }
int SDLNet_AddSocket(SDLNet_SocketSet, SDLNet_GenericSocket) { return -1; }
int SDLNet_DelSocket(SDLNet_SocketSet, SDLNet_GenericSocket) { return -1; }
int SDLNet_CheckSockets(SDLNet_SocketSet, Uint32) { return -1; }
void SDLNet_FreeSocketSet(SDLNet_SocketSet) {}

}  // extern "C"

// ---- The kit's own pieces that need these libraries ------------------------

// No film opens, so no frame is ever drawn.
namespace tsx::video {
void DrawFramesIntoVideoSurface(SMPEG*, SDL_Surface*, bool, void (*)(SDL_Surface*, int, int, unsigned int, unsigned int)) {}
}  // namespace tsx::video

// zlib has no web build here: IImage->SavePNG fails (game shots in the page are BMP).
namespace tsx::png {
std::vector<Uint8> Encode(SDL_Surface*) { return {}; }
}  // namespace tsx::png
