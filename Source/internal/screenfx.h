// screenfx.h - the screen effects' private record, the render effects' frame counter and
// the colour access every filter and effect loops with.
//
// Usage:
//   tsx::fx::WithColorAccess(surface, [&](auto pixels) {
//     tsx::fx::Rgb c = pixels.Get(x, y);           // 8-bit channels, as SDL_GetRGB gives them
//     pixels.Put(x, y, {c.b, c.g, c.r});            // mapped as SDL_MapRGB maps them
//   });
// 32-bit surfaces with 8-bit channels get a direct accessor the compiler inlines into the
// loop; every other depth goes through SDL's own conversions, so both give SDL's values.
// Neither locks nor clips: the caller holds the lock and keeps (x, y) inside the surface.

#pragma once

#include <SDL/SDL.h>

#include <atomic>

#include "pixels.h"

struct scInternalScreenFX {};

namespace tsx::fx {

// The render effects' frame counter: 100 when the library loads, one more after every
// RenderFX call; the wave and pixelate effects move with it. Never reset.
extern std::atomic<int> effectFrame;

struct Rgb {
  Uint8 r, g, b;
};

// Pixels of a 32-bit surface whose red, green and blue are whole bytes.
class Direct32 {
 public:
  explicit Direct32(SDL_Surface* s)
      : pixels_(static_cast<Uint8*>(s->pixels)),
        pitch_(s->pitch),
        rshift_(s->format->Rshift),
        gshift_(s->format->Gshift),
        bshift_(s->format->Bshift),
        amask_(s->format->Amask) {}

  // True when the surface has that layout.
  static bool Fits(const SDL_Surface* s) {
    const SDL_PixelFormat* f = s->format;
    return f->BytesPerPixel == 4 && f->palette == nullptr && f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0 &&
           f->Rmask == 0xFFu << f->Rshift && f->Gmask == 0xFFu << f->Gshift && f->Bmask == 0xFFu << f->Bshift;
  }

  Uint32 Raw(int x, int y) const { return Row(y)[x]; }
  Rgb Get(int x, int y) const {
    const Uint32 p = Raw(x, y);
    return {Uint8(p >> rshift_), Uint8(p >> gshift_), Uint8(p >> bshift_)};
  }
  Uint32 Map(Rgb c) const { return Uint32(c.r) << rshift_ | Uint32(c.g) << gshift_ | Uint32(c.b) << bshift_ | amask_; }
  void Put(int x, int y, Rgb c) const { Row(y)[x] = Map(c); }

 private:
  Uint32* Row(int y) const { return reinterpret_cast<Uint32*>(pixels_ + y * pitch_); }

  Uint8* pixels_;
  int pitch_;
  int rshift_, gshift_, bshift_;
  Uint32 amask_;
};

// Pixels of any depth from 1 to 4 bytes, through SDL_GetRGB and SDL_MapRGB.
class AnyDepth {
 public:
  explicit AnyDepth(SDL_Surface* s) : surface_(s) {}

  Uint32 Raw(int x, int y) const { return pixels::Read(surface_, x, y); }
  Rgb Get(int x, int y) const {
    Rgb c;
    SDL_GetRGB(Raw(x, y), surface_->format, &c.r, &c.g, &c.b);
    return c;
  }
  Uint32 Map(Rgb c) const { return SDL_MapRGB(surface_->format, c.r, c.g, c.b); }
  void Put(int x, int y, Rgb c) const { pixels::Write(surface_, x, y, Map(c)); }

 private:
  SDL_Surface* surface_;
};

// Calls visit with the fastest accessor that reads and writes this surface exactly.
template <class Visit>
void WithColorAccess(SDL_Surface* s, Visit&& visit) {
  if (Direct32::Fits(s)) visit(Direct32(s));
  else visit(AnyDepth(s));
}

// Calls visit with one accessor for each surface, both of one kind when both allow it.
template <class Visit>
void WithColorAccess(SDL_Surface* a, SDL_Surface* b, Visit&& visit) {
  if (Direct32::Fits(a) && Direct32::Fits(b)) visit(Direct32(a), Direct32(b));
  else visit(AnyDepth(a), AnyDepth(b));
}

}  // namespace tsx::fx
