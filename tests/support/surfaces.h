// surfaces.h - test helpers for surfaces: ownership, creation at common depths, pixel reads.

#pragma once

#include <SDL/SDL.h>

namespace tsx::test {

// Owns a surface for the length of a test.
struct Surface {
  SDL_Surface* surface = nullptr;
  explicit Surface(SDL_Surface* s) : surface(s) {}
  ~Surface() {
    if (surface) SDL_FreeSurface(surface);
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  SDL_Surface* operator->() const { return surface; }
  operator SDL_Surface*() const { return surface; }
};

// A software surface of that depth (32 without alpha channel unless asked, 16 as 565, 8 palettised).
SDL_Surface* NewSurface(int width, int height, int depth = 32, bool alphaChannel = false);

// Reads one pixel of an 8-, 16- or 32-bit surface, locking it.
Uint32 PixelAt(SDL_Surface* surface, int x, int y);

}  // namespace tsx::test
