// screenfx.h - the screen effects' private record, the render effects' frame counter and
// the colour access every filter and effect loops with.
//
// Usage:
//   tsx::fx::WithColorAccess(surface, [&](auto pixels) {
//     tsx::fx::Rgb c = pixels.Get(x, y);           // 8-bit channels, as SDL_GetRGB gives them
//     pixels.Put(x, y, {c.b, c.g, c.r});            // mapped as SDL_MapRGB maps them
//   });
// 32-bit surfaces with 8-bit channels get a direct accessor the compiler inlines into the
// loop (with constant shifts for the usual red-green-blue order); every other depth goes through SDL's own conversions, so both give SDL's values.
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

// Pixels of a 32-bit surface whose red, green and blue are whole bytes. With Fixed the
// layout is the usual one (red at bit 16, green at 8, blue at 0) and the shifts are
// constants the compiler folds into the loop.
template <bool Fixed>
class Direct32Of {
 public:
  explicit Direct32Of(SDL_Surface* s)
      : pixels_(static_cast<Uint8*>(s->pixels)),
        pitch_(s->pitch),
        rshift_(s->format->Rshift),
        gshift_(s->format->Gshift),
        bshift_(s->format->Bshift),
        amask_(s->format->Amask) {}

  // True when the surface has that layout.
  static bool Fits(const SDL_Surface* s) {
    const SDL_PixelFormat* f = s->format;
    const bool bytes = f->BytesPerPixel == 4 && f->palette == nullptr && f->Rloss == 0 && f->Gloss == 0 &&
                       f->Bloss == 0 && f->Rmask == 0xFFu << f->Rshift && f->Gmask == 0xFFu << f->Gshift &&
                       f->Bmask == 0xFFu << f->Bshift;
    return bytes && (!Fixed || (f->Rshift == kRed && f->Gshift == kGreen && f->Bshift == kBlue));
  }

  Uint32 Raw(int x, int y) const { return Row(y)[x]; }
  Rgb Decode(Uint32 p) const { return {Uint8(p >> RedShift()), Uint8(p >> GreenShift()), Uint8(p >> BlueShift())}; }
  // The channels as plain ints, and back from ints in 0..255: the forms loops vectorise best.
  int RedOf(Uint32 p) const { return int(p >> RedShift() & 0xFF); }
  int GreenOf(Uint32 p) const { return int(p >> GreenShift() & 0xFF); }
  int BlueOf(Uint32 p) const { return int(p >> BlueShift() & 0xFF); }
  Uint32 MapInts(int r, int g, int b) const {
    return Uint32(r) << RedShift() | Uint32(g) << GreenShift() | Uint32(b) << BlueShift() | amask_;
  }
  Rgb Get(int x, int y) const { return Decode(Raw(x, y)); }
  Uint32 Map(Rgb c) const {
    return Uint32(c.r) << RedShift() | Uint32(c.g) << GreenShift() | Uint32(c.b) << BlueShift() | amask_;
  }
  void Put(int x, int y, Rgb c) const { Row(y)[x] = Map(c); }
  void PutRaw(int x, int y, Uint32 value) const { Row(y)[x] = value; }
  // First pixel of row y.
  Uint32* Row(int y) const { return reinterpret_cast<Uint32*>(pixels_ + y * pitch_); }
  // Fills w x h pixels from (x, y) with a raw value; the caller keeps them inside.
  void Fill(int x, int y, int w, int h, Uint32 value) const {
    for (int row = y; row < y + h; ++row)
      for (Uint32 *p = Row(row) + x, *end = p + w; p < end; ++p) *p = value;
  }

 private:
  static constexpr int kRed = 16, kGreen = 8, kBlue = 0;
  int RedShift() const { return Fixed ? kRed : rshift_; }
  int GreenShift() const { return Fixed ? kGreen : gshift_; }
  int BlueShift() const { return Fixed ? kBlue : bshift_; }

  Uint8* pixels_;
  int pitch_;
  int rshift_, gshift_, bshift_;
  Uint32 amask_;
};

using Direct32 = Direct32Of<false>;
using Direct32Usual = Direct32Of<true>;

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
  void PutRaw(int x, int y, Uint32 value) const { pixels::Write(surface_, x, y, value); }
  // Fills w x h pixels from (x, y) with a raw value; the caller keeps them inside.
  void Fill(int x, int y, int w, int h, Uint32 value) const {
    SDL_Rect area = {Sint16(x), Sint16(y), Uint16(w), Uint16(h)};
    SDL_FillRect(surface_, &area, value);
  }

 private:
  SDL_Surface* surface_;
};

// Calls visit with the fastest accessor that reads and writes this surface exactly.
template <class Visit>
void WithColorAccess(SDL_Surface* s, Visit&& visit) {
  if (Direct32Usual::Fits(s)) visit(Direct32Usual(s));
  else if (Direct32::Fits(s)) visit(Direct32(s));
  else visit(AnyDepth(s));
}

// Calls visit with one accessor for each surface, both of one kind when both allow it.
template <class Visit>
void WithColorAccess(SDL_Surface* a, SDL_Surface* b, Visit&& visit) {
  if (Direct32Usual::Fits(a) && Direct32Usual::Fits(b)) visit(Direct32Usual(a), Direct32Usual(b));
  else if (Direct32::Fits(a) && Direct32::Fits(b)) visit(Direct32(a), Direct32(b));
  else visit(AnyDepth(a), AnyDepth(b));
}

}  // namespace tsx::fx
