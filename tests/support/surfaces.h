// surfaces.h - test helpers for surfaces: ownership, creation at common depths, pixel reads.

#pragma once

#include <SDL/SDL.h>

namespace tsx::test {

// Owns a surface for the length of a test (or until reset or moved away).
struct Surface {
  SDL_Surface* surface = nullptr;
  Surface() = default;
  explicit Surface(SDL_Surface* s) : surface(s) {}
  ~Surface() { reset(); }
  Surface(Surface&& other) noexcept : surface(other.surface) { other.surface = nullptr; }
  Surface& operator=(Surface&& other) noexcept {
    if (this != &other) {
      reset(other.surface);
      other.surface = nullptr;
    }
    return *this;
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  SDL_Surface* get() const { return surface; }
  // Frees the surface held and holds `s` instead.
  void reset(SDL_Surface* s = nullptr) {
    if (surface) SDL_FreeSurface(surface);
    surface = s;
  }
  SDL_Surface* operator->() const { return surface; }
  operator SDL_Surface*() const { return surface; }
};

// A software surface of that depth (32 without alpha channel unless asked, 16 as 565, 8 palettised).
SDL_Surface* NewSurface(int width, int height, int depth = 32, bool alphaChannel = false);

// A software surface of that depth and those channel masks, for layouts NewSurface does not name.
SDL_Surface* NewSurface(int width, int height, int depth, Uint32 rmask, Uint32 gmask, Uint32 bmask, Uint32 amask);

// Reads one pixel of an 8-, 16- or 32-bit surface, locking it.
Uint32 PixelAt(SDL_Surface* surface, int x, int y);

// The colour of pixel (x, y) of a surface of any depth as 0xRRGGBB, locking it.
Uint32 RgbAt(SDL_Surface* surface, int x, int y);

}  // namespace tsx::test
