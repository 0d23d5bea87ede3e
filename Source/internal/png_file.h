// png_file.h - a surface as PNG file bytes (8-bit RGB, or RGBA when the surface has an
// alpha channel), for IImage->SavePNG.

#pragma once

#include <SDL/SDL.h>

#include <vector>

namespace tsx::png {

// The whole PNG file of the surface; empty when the surface cannot be read or encoded.
std::vector<Uint8> Encode(SDL_Surface* surface);

}  // namespace tsx::png
