// 08_sound_fuzz.cpp - libFuzzer target: "SND" and "MUS" blocks recognised by SoundInfo and
// MusicInfo and loaded (and freed) through the mixer's decoders, under the dummy audio
// driver. The first input byte picks the block type; the rest is the block's data.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_support.h"
#include "tessarix.h"

namespace {

// Opens the mixer once on SDL's dummy audio driver.
void OpenAudioOnce() {
  static const bool opened = [] {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    tsx::fuzz::StartOnce();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || !ISoundFX->Init(22050, AUDIO_S16SYS, 2, 1024)) std::abort();
    return true;
  }();
  (void)opened;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  OpenAudioOnce();
  const bool music = (data[0] & 1) != 0;
  if (!tsx::fuzz::WriteSingleBlockPackage(music ? "MUS" : "SND", data + 1, size - 1)) return 0;
  sAudioType info;
  if (music) {
    ISoundFX->MusicInfo(tsx::fuzz::kPackage, tsx::fuzz::kBlockName, &info);
    const int piece = ISoundFX->MusicLoad(tsx::fuzz::kPackage, tsx::fuzz::kBlockName);
    if (piece >= 0) ISoundFX->MusicFree(piece);
  } else {
    ISoundFX->SoundInfo(tsx::fuzz::kPackage, tsx::fuzz::kBlockName, &info);
    const int sound = ISoundFX->SoundLoad(tsx::fuzz::kPackage, tsx::fuzz::kBlockName);
    if (sound >= 0) ISoundFX->SoundFree(sound);
  }
  return 0;
}
