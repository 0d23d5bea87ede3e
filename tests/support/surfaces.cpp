// surfaces.cpp - test helpers for surfaces.

#include "surfaces.h"

#include "internal/pixels.h"

namespace tsx::test {

SDL_Surface* NewSurface(int width, int height, int depth, bool alphaChannel) {
  if (depth == 16) return NewSurface(width, height, 16, 0xF800, 0x07E0, 0x001F, 0);
  if (depth == 8) return NewSurface(width, height, 8, 0, 0, 0, 0);
  return NewSurface(width, height, 32, 0xFF0000, 0x00FF00, 0x0000FF, alphaChannel ? 0xFF000000 : 0);
}

SDL_Surface* NewSurface(int width, int height, int depth, Uint32 rmask, Uint32 gmask, Uint32 bmask, Uint32 amask) {
  return SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, depth, rmask, gmask, bmask, amask);
}

Uint32 PixelAt(SDL_Surface* surface, int x, int y) {
  SDL_LockSurface(surface);
  const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
  Uint32 value = 0;
  switch (surface->format->BytesPerPixel) {
    case 2: value = reinterpret_cast<const Uint16*>(row)[x]; break;
    // The unused byte of a 32-bit pixel without alpha is 0 after classic SDL's blits and
    // 255 after sdl12-compat's; nothing shows it (the kit's pixel reads leave it out too).
    case 4: value = reinterpret_cast<const Uint32*>(row)[x] & tsx::pixels::UsedBits(surface->format); break;
    default: value = row[x]; break;
  }
  SDL_UnlockSurface(surface);
  return value;
}

Uint32 RgbAt(SDL_Surface* surface, int x, int y) {
  Uint32 pixel;
  {
    tsx::pixels::SurfaceLock lock(surface);
    pixel = tsx::pixels::Read(surface, x, y);
  }
  Uint8 red, green, blue;
  SDL_GetRGB(pixel, surface->format, &red, &green, &blue);
  return (Uint32(red) << 16) | (Uint32(green) << 8) | blue;
}

}  // namespace tsx::test
