// 07_RenderFX.cpp - the twelve per-frame render effects and their process-wide frame counter.
//
// RenderFX draws a source surface into a destination of the same size through one effect.
// Colours are read with the source's format and written with the destination's, only
// inside the destination's clip rectangle. Two effects (wave, pixelate) move with the
// frame counter, which every call advances.
//
// Depends on: internal/screenfx.h (colour access), internal/pixels.h (locking),
// internal/cursor_guard.h (drawing onto the screen), 05_Primitives (RGB/HSV conversion),
// the C library's rand() and sin().
// Build settings: none.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "internal/cursor_guard.h"
#include "internal/pixels.h"
#include "internal/screenfx.h"
#include "tessarix/primitives.h"
#include "tessarix/screenfx.h"

namespace tsx::fx {
std::atomic<int> effectFrame{100};
}  // namespace tsx::fx

// ---- Types and constants -------------------------------------------------

namespace {

using tsx::fx::Rgb;

constexpr unsigned kPosterizeLevel = 85;
constexpr double kWaveAmplitude = 20.0;
constexpr double kWavePi = 3.1416;   // the wave's shape depends on this value as written
constexpr int kWaveFrameSpeed = 4;
constexpr int kPixelateFramesPerSize = 4;
constexpr int kPixelateSizes = 10;
constexpr int kSmearTaps = 4;
constexpr int kGreyRed = 77, kGreyGreen = 153, kGreyBlue = 6, kDarkGreyDivisor = 765;
constexpr int kBlackWhiteThreshold = 128;
constexpr float kTintSaturationScale = 0.5f, kTintSaturationBase = 0.5f;
constexpr float kTintValueScale = 0.5f, kTintValueBase = 0.25f;
constexpr float kSepiaHue = 40.0f, kGreenHue = 110.0f, kBlueHue = 240.0f;

// The rectangle of destination pixels an effect may write: its clip rectangle.
struct Window {
  int left, top, right, bottom;  // right and bottom exclusive
  bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

Window WritableWindow(const SDL_Surface* destination) {
  const SDL_Rect& c = destination->clip_rect;
  return {c.x, c.y, c.x + c.w, c.y + c.h};
}

// ---- Internal helpers ----------------------------------------------------

// Channels as plain ints in 0..255 while an effect works on them.
struct Channels {
  int r, g, b;
};

// A channel 0..255 down to its level: c / 85 * 85, counted by compares the compiler can do
// four or eight channels at a time.
int Posterized(int c) {
  constexpr int level = int(kPosterizeLevel);
  return level * ((c >= level) + (c >= 2 * level) + (c >= 3 * level));
}

// The colour of the diagonal stripe (x + y) mod 3: the other two channels halved.
Channels Masked(Channels c, int x, int y) {
  switch (unsigned(x + y) % 3) {
    case 0: return {c.r, c.g >> 1, c.b >> 1};
    case 1: return {c.r >> 1, c.g, c.b >> 1};
    default: return {c.r >> 1, c.g >> 1, c.b};
  }
}

Channels Grey(int level) { return {level, level, level}; }

// The new colour of a per-pixel effect; its mode is one of 1, 4, 6, 7, 8, 9.
Channels PerPixelColor(int mode, Channels c, int x, int y) {
  switch (mode) {
    case TSX_FX_POSTERIZE: return {Posterized(c.r), Posterized(c.g), Posterized(c.b)};
    case TSX_FX_COLORMASK: return Masked(c, x, y);
    case TSX_FX_NEGATIVE: return {255 - c.r, 255 - c.g, 255 - c.b};
    case TSX_FX_GREY: return Grey((c.r + c.g + c.b) / 3);
    case TSX_FX_DARKGREY: return Grey((kGreyRed * c.r + kGreyGreen * c.g + kGreyBlue * c.b) / kDarkGreyDivisor);
    default: return Grey(c.r + c.g + c.b < 3 * kBlackWhiteThreshold ? 0 : 255);  // mean below 128: black
  }
}

// Modes 1, 4, 6, 7, 8, 9: every pixel recoloured in place.
template <int Mode, class In, class Out>
void RecolorPixels(In in, Out out, Window w) {
  for (int y = w.top; y < w.bottom; ++y)
    for (int x = w.left; x < w.right; ++x) {
      const Rgb c = in.Get(x, y);
      const Channels n = PerPixelColor(Mode, {c.r, c.g, c.b}, x, y);
      out.Put(x, y, {Uint8(n.r), Uint8(n.g), Uint8(n.b)});
    }
}

// The colour mask over rows of usual-layout 32-bit pixels. Each stripe keeps one channel
// and halves the other two: one shift of the whole pixel and two masks, with the stripe
// walked along the row instead of divided out for every pixel.
void MaskStripes(tsx::fx::Direct32Usual in, tsx::fx::Direct32Usual out, Window w) {
  const Uint32 opaque = in.MapInts(0, 0, 0);  // the source's alpha bits, never copied
  const Uint32 red = in.MapInts(0xFF, 0, 0) ^ opaque, green = in.MapInts(0, 0xFF, 0) ^ opaque,
               blue = in.MapInts(0, 0, 0xFF) ^ opaque;
  const auto halved = [](Uint32 mask) { return mask >> 1 & mask; };  // where a channel's half lands
  const Uint32 keep[3] = {red, green, blue};
  const Uint32 halve[3] = {halved(green) | halved(blue), halved(red) | halved(blue), halved(red) | halved(green)};
  const Uint32 alpha = out.MapInts(0, 0, 0);
  for (int y = w.top; y < w.bottom; ++y) {
    const Uint32* source = in.Row(y);
    Uint32* destination = out.Row(y);
    unsigned stripe = unsigned(w.left + y) % 3;
    for (int x = w.left; x < w.right; ++x) {
      const Uint32 p = source[x];
      destination[x] = (p & keep[stripe]) | (p >> 1 & halve[stripe]) | alpha;
      stripe = stripe == 2 ? 0 : stripe + 1;
    }
  }
}

// The same over whole rows of 32-bit pixels, which the compiler can vectorise.
template <int Mode, bool Fixed>
void RecolorPixels(tsx::fx::Direct32Of<Fixed> in, tsx::fx::Direct32Of<Fixed> out, Window w) {
  if constexpr (Mode == TSX_FX_COLORMASK && Fixed) {
    MaskStripes(in, out, w);
    return;
  }
  const int left = w.left, right = w.right;
  const Uint32 black = out.MapInts(0, 0, 0), whiteBits = black ^ out.MapInts(255, 255, 255);
  for (int y = w.top; y < w.bottom; ++y) {
    const Uint32* __restrict source = in.Row(y);
    Uint32* __restrict destination = out.Row(y);
    for (int x = left; x < right; ++x) {
      const Uint32 p = source[x];
      if constexpr (Mode == TSX_FX_BLACKWHITE) {  // black, or black with every colour bit set
        const int sum = in.RedOf(p) + in.GreenOf(p) + in.BlueOf(p);
        destination[x] = black | (whiteBits & -Uint32(sum >= 3 * kBlackWhiteThreshold));
        continue;
      }
      const Channels n = PerPixelColor(Mode, {in.RedOf(p), in.GreenOf(p), in.BlueOf(p)}, x, y);
      destination[x] = out.MapInts(n.r, n.g, n.b);
    }
  }
}

// Runs the per-pixel effect over the pixels both surfaces have and the clip allows.
template <class In, class Out>
void PerPixelEffect(int mode, In in, Out out, Window w) {
  switch (mode) {
    case TSX_FX_POSTERIZE: RecolorPixels<TSX_FX_POSTERIZE>(in, out, w); break;
    case TSX_FX_COLORMASK: RecolorPixels<TSX_FX_COLORMASK>(in, out, w); break;
    case TSX_FX_NEGATIVE: RecolorPixels<TSX_FX_NEGATIVE>(in, out, w); break;
    case TSX_FX_GREY: RecolorPixels<TSX_FX_GREY>(in, out, w); break;
    case TSX_FX_DARKGREY: RecolorPixels<TSX_FX_DARKGREY>(in, out, w); break;
    default: RecolorPixels<TSX_FX_BLACKWHITE>(in, out, w); break;
  }
}

// True when a row of source pixels can be copied as bytes: same layout, nothing keyed or
// blended, neither surface in need of a lock.
bool CopiesAsBytes(const SDL_Surface* source, const SDL_Surface* destination) {
  const SDL_PixelFormat *a = source->format, *b = destination->format;
  return a->BytesPerPixel == b->BytesPerPixel && a->palette == nullptr && b->palette == nullptr &&
         a->Rmask == b->Rmask && a->Gmask == b->Gmask && a->Bmask == b->Bmask && a->Amask == b->Amask &&
         (source->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA)) == 0 && !tsx::pixels::NeedsLock(source) &&
         !tsx::pixels::NeedsLock(destination);
}

// Copies source row y to destination row y starting at column shift, inside the clip.
void CopyRowShifted(const SDL_Surface* source, SDL_Surface* destination, int y, int shift, const Window& clip) {
  if (y < clip.top || y >= clip.bottom) return;
  const int first = std::max(shift, clip.left), last = std::min(shift + source->w, clip.right);
  if (first >= last) return;
  const int bpp = source->format->BytesPerPixel;
  std::memmove(tsx::pixels::PixelAddress(destination, first, y), tsx::pixels::PixelAddress(source, first - shift, y),
               size_t(last - first) * bpp);
}

// Mode 2: each row shifted sideways along a sine that moves with the frame counter.
void Wave(SDL_Surface* source, SDL_Surface* destination, int frame) {
  const bool asBytes = CopiesAsBytes(source, destination);
  const Window clip = WritableWindow(destination);
  for (int y = 0; y < source->h; ++y) {
    const double angle = 2.0 * (y + kWaveFrameSpeed * frame) / 180.0 * kWavePi;
    const int shift = int(std::trunc(kWaveAmplitude * std::sin(angle)));
    if (asBytes) {
      CopyRowShifted(source, destination, y, shift, clip);
      continue;
    }
    SDL_Rect row = {0, Sint16(y), Uint16(source->w), 1};
    SDL_Rect at = {Sint16(shift), Sint16(y), 0, 0};
    SDL_UpperBlit(source, &row, destination, &at);
  }
}

// The pixelate block size of this frame: 1 .. 11 and back down, every 80 frames.
int PixelateBlock(int frame) {
  const int b = frame / kPixelateFramesPerSize;
  return b % (2 * kPixelateSizes) < kPixelateSizes ? b % kPixelateSizes + 1 : kPixelateSizes + 1 - b % kPixelateSizes;
}

// Mode 3: blocks filled with the colour of their top-left source pixel, inside the clip.
template <class In, class Out>
void Pixelate(In in, Out out, const SDL_Surface* source, Window clip, int block) {
  for (int y = 0; y < source->h; y += block) {
    const int top = std::max(y, clip.top), bottom = std::min(y + block, clip.bottom);
    if (top >= bottom) continue;
    for (int x = 0; x < source->w; x += block) {
      const int left = std::max(x, clip.left), right = std::min(x + block, clip.right);
      if (left < right) out.Fill(left, top, right - left, bottom - top, out.Map(in.Get(x, y)));
    }
  }
}

// Mode 5: each row the mean of four pixels, shifted right by 0..3 at random.
template <class In, class Out>
void Smear(In in, Out out, const SDL_Surface* source, Window w) {
  for (int y = 0; y < source->h; ++y) {
    const int jitter = std::rand() % kSmearTaps;
    if (y < w.top || y >= w.bottom) continue;
    const int first = std::max(kSmearTaps - 1, w.left - jitter);
    const int last = std::min(source->w, w.right - jitter);
    for (int x = first; x < last; ++x) {
      int r = 0, g = 0, b = 0;
      for (int tap = x - (kSmearTaps - 1); tap <= x; ++tap) {
        const Rgb c = in.Get(tap, y);
        r += c.r;
        g += c.g;
        b += c.b;
      }
      out.Put(x + jitter, y, {Uint8(r >> 2), Uint8(g >> 2), Uint8(b >> 2)});
    }
  }
}

// The hue each tinted mode paints with.
float TintHue(int mode) {
  return mode == TSX_FX_SEPIA ? kSepiaHue : (mode == TSX_FX_GREEN ? kGreenHue : kBlueHue);
}

// Modes 10, 11, 12: one pixel in four, tinted, written as a 2x2 block.
template <class In, class Out>
void Tint(In in, Out out, const SDL_Surface* source, Window w, float hue) {
  for (int y = 0; y < source->h - 1; y += 2)
    for (int x = 0; x < source->w - 1; x += 2) {
      const Rgb c = in.Get(x, y);
      float h, s, v;
      IPrimitives->RGBtoHSV(c.r, c.g, c.b, &h, &s, &v);
      Rgb t;
      IPrimitives->HSVtoRGB(hue, s * kTintSaturationScale + kTintSaturationBase, v * kTintValueScale + kTintValueBase,
                            &t.r, &t.g, &t.b);
      const Uint32 value = out.Map(t);
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx)
          if (w.Holds(x + dx, y + dy)) out.PutRaw(x + dx, y + dy, value);
    }
}

// Runs the effects that read single source pixels, with both surfaces locked.
void PixelEffect(SDL_Surface* source, SDL_Surface* destination, int mode, int frame) {
  const Window clip = WritableWindow(destination);
  tsx::pixels::SurfaceLock lockSource(source);
  tsx::pixels::SurfaceLock lockDestination(destination != source ? destination : nullptr);
  tsx::fx::WithColorAccess(source, destination, [&](auto in, auto out) {
    switch (mode) {
      case TSX_FX_PIXELATE: Pixelate(in, out, source, clip, PixelateBlock(frame)); break;
      case TSX_FX_SMEAR: Smear(in, out, source, clip); break;
      case TSX_FX_SEPIA:
      case TSX_FX_GREEN:
      case TSX_FX_BLUE: Tint(in, out, source, clip, TintHue(mode)); break;
      default: {
        const Window both = {clip.left, clip.top, std::min(clip.right, source->w), std::min(clip.bottom, source->h)};
        PerPixelEffect(mode, in, out, both);
      }
    }
  });
}

// Frees a surface copy at scope end.
struct SurfaceFree {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfaceCopy = std::unique_ptr<SDL_Surface, SurfaceFree>;

// Whether the mode draws through SDL's blit (the wave, and the pixelate of block size 1).
bool Blits(int mode, int frame) { return mode == TSX_FX_WAVE || (mode == TSX_FX_PIXELATE && PixelateBlock(frame) <= 1); }

// A plain copy (same format and keying, not RLE-encoded) to read from when an effect blits
// a surface onto itself: SDL cannot blit an RLE-encoded surface onto itself, since locking
// it for the writes undoes the encoding the blit reads. Null when none is needed.
SurfaceCopy SelfBlitSource(SDL_Surface* source, SDL_Surface* destination, int mode, int frame) {
  if (source != destination || !Blits(mode, frame)) return nullptr;
  return SurfaceCopy(SDL_ConvertSurface(source, source->format, SDL_SWSURFACE));
}

// Draws the effect of one mode; unknown modes draw nothing.
void DrawEffect(SDL_Surface* source, SDL_Surface* destination, int mode, int frame) {
  if (mode < TSX_FX_POSTERIZE || mode > TSX_FX_BLUE) return;
  const SurfaceCopy copy = SelfBlitSource(source, destination, mode, frame);
  if (source == destination && Blits(mode, frame)) {
    if (!copy) return;
    source = copy.get();
  }
  tsx::CursorGuard guard(destination, nullptr);
  if (mode == TSX_FX_WAVE) {
    Wave(source, destination, frame);
  } else if (mode == TSX_FX_PIXELATE && PixelateBlock(frame) <= 1) {
    SDL_UpperBlit(source, nullptr, destination, nullptr);
  } else {
    PixelEffect(source, destination, mode, frame);
  }
}

}  // namespace

// ---- Public interface ----------------------------------------------------

// Draws source into destination through effect `mode`; advances the frame counter.
void Tessarix_IScreenFX::RenderFX(SDL_Surface* source, SDL_Surface* destination, int mode) {
  const int frame = tsx::fx::effectFrame.load(std::memory_order_relaxed);
  if (source && destination && IPrimitives) DrawEffect(source, destination, mode, frame);
  tsx::fx::effectFrame.fetch_add(1, std::memory_order_relaxed);
}
