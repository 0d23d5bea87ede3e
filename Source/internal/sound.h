// sound.h - the sound interface's private record: the sound table and the music table.

#pragma once

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>

// The mixer's own sample decoders, exported by the library but left out of its header;
// each decodes a whole AIFF, VOC or Ogg Vorbis stream into a buffer released with free().
extern "C" {
SDL_AudioSpec* Mix_LoadAIFF_RW(SDL_RWops* src, int freesrc, SDL_AudioSpec* spec, Uint8** audio_buf, Uint32* audio_len);
SDL_AudioSpec* Mix_LoadVOC_RW(SDL_RWops* src, int freesrc, SDL_AudioSpec* spec, Uint8** audio_buf, Uint32* audio_len);
SDL_AudioSpec* Mix_LoadOGG_RW(SDL_RWops* src, int freesrc, SDL_AudioSpec* spec, Uint8** audio_buf, Uint32* audio_len);
}

struct scInternalSoundFX {
  static constexpr int kMaxSounds = 256;
  static constexpr int kMaxMusic = 32;

  enum MusicKind : Uint8 { kStreamed = 0, kModule = 1 };

  // One music piece. The entry owns its encoded bytes and the memory reader over them:
  // Ogg music streams from them while it plays, modules are decoded from them on demand.
  struct MusicEntry {
    Uint16 inUse = 0;
    Uint8 kind = kStreamed;
    Uint8 prepared = 0;  // modules only: 1 while `music` exists
    Mix_Music* music = nullptr;
    SDL_RWops* reader = nullptr;
    Uint8* bytes = nullptr;
    Uint32 length = 0;
  };

  Mix_Chunk* sounds[kMaxSounds] = {};
  MusicEntry music[kMaxMusic];
};
