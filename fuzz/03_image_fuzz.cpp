// 03_image_fuzz.cpp - libFuzzer target: "IMG" blocks read by IImage->Load.
//
// The input is the block's data, stored plain in a package of its own.

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "tessarix.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tsx::fuzz::StartOnce();
  if (!tsx::fuzz::WriteSingleBlockPackage("IMG", data, size)) return 0;
  sHeaderIPF header;
  if (SDL_Surface* image = IImage->Load(tsx::fuzz::kPackage, tsx::fuzz::kBlockName, &header)) {
    SDL_BlitSurface(image, nullptr, tsx::fuzz::Canvas(), nullptr);
    SDL_FreeSurface(image);
  }
  return 0;
}
