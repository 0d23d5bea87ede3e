// pixels.h - raw pixel access at 1, 2, 3 or 4 bytes per pixel, and surface locking.
//
// Usage:
//   tsx::pixels::SurfaceLock lock(surface);          // locks only when SDL demands it
//   Uint32 value = tsx::pixels::Read(surface, x, y);  // no clipping: (x, y) must lie inside
//   tsx::pixels::Write(surface, x, y, value);         // value in the surface's own format
// 24-bit pixels are assembled from the bytes the format's shifts name, so they read and
// write the same on either byte order.

#pragma once

#include <SDL/SDL.h>

#include <cstring>

namespace tsx::pixels {

// True when SDL requires the surface to be locked before its pixels are touched.
inline bool NeedsLock(const SDL_Surface* surface) {
  return surface->offset != 0 || (surface->flags & (SDL_HWSURFACE | SDL_ASYNCBLIT | SDL_RLEACCEL)) != 0;
}

// Holds a surface locked (when it needs it) for the lifetime of the object.
class SurfaceLock {
 public:
  explicit SurfaceLock(SDL_Surface* surface)
      : surface_(surface && NeedsLock(surface) ? surface : nullptr),
        locked_(surface_ != nullptr && SDL_LockSurface(surface_) == 0) {}
  ~SurfaceLock() {
    if (locked_) SDL_UnlockSurface(surface_);
  }
  SurfaceLock(const SurfaceLock&) = delete;
  SurfaceLock& operator=(const SurfaceLock&) = delete;

  // False only when the surface needed a lock and SDL refused it.
  bool Ok() const { return surface_ == nullptr || locked_; }

 private:
  SDL_Surface* surface_;
  bool locked_;
};

// Address of the first byte of pixel (x, y).
inline Uint8* PixelAddress(const SDL_Surface* surface, int x, int y) {
  return static_cast<Uint8*>(surface->pixels) + y * surface->pitch + x * surface->format->BytesPerPixel;
}

// The 24-bit pixel whose bytes start at p, as a pixel value of that format.
inline Uint32 Read24(const SDL_PixelFormat* format, const Uint8* p) {
  return (Uint32(p[format->Rshift / 8]) << format->Rshift) | (Uint32(p[format->Gshift / 8]) << format->Gshift) |
         (Uint32(p[format->Bshift / 8]) << format->Bshift) | (Uint32(p[format->Ashift / 8]) << format->Ashift);
}

// Stores a 24-bit pixel value at p, one byte per component in the format's positions.
inline void Write24(const SDL_PixelFormat* format, Uint8* p, Uint32 value) {
  p[format->Rshift / 8] = Uint8(value >> format->Rshift);
  p[format->Gshift / 8] = Uint8(value >> format->Gshift);
  p[format->Bshift / 8] = Uint8(value >> format->Bshift);
  p[format->Ashift / 8] = Uint8(value >> format->Ashift);
}

// The value of pixel (x, y); 0 for a depth outside 1..4 bytes.
inline Uint32 Read(const SDL_Surface* surface, int x, int y) {
  const Uint8* p = PixelAddress(surface, x, y);
  switch (surface->format->BytesPerPixel) {
    case 1: return *p;
    case 2: {
      Uint16 value;
      std::memcpy(&value, p, sizeof value);
      return value;
    }
    case 3: return Read24(surface->format, p);
    case 4: {
      Uint32 value;
      std::memcpy(&value, p, sizeof value);
      return value;
    }
    default: return 0;
  }
}

// The bits of a pixel value that carry colour or alpha: all but the unused byte of a
// 32-bit format without alpha, which sdl12-compat's blits fill with ones and classic SDL
// with zeros. Reads through it give the same value on both.
inline Uint32 UsedBits(const SDL_PixelFormat* format) {
  const Uint32 used = format->Rmask | format->Gmask | format->Bmask | format->Amask;
  return format->BytesPerPixel == 4 && used != 0 ? used : 0xFFFFFFFFu;
}

// Writes pixel (x, y) with a value in the surface's own format.
inline void Write(SDL_Surface* surface, int x, int y, Uint32 value) {
  Uint8* p = PixelAddress(surface, x, y);
  switch (surface->format->BytesPerPixel) {
    case 1: *p = Uint8(value); break;
    case 2: {
      const Uint16 narrow = Uint16(value);
      std::memcpy(p, &narrow, sizeof narrow);
      break;
    }
    case 3: Write24(surface->format, p, value); break;
    case 4: std::memcpy(p, &value, sizeof value); break;
    default: break;
  }
}

}  // namespace tsx::pixels
