// 07_ScreenFX.cpp - screen effects interface: the per-pixel filters (noise, blur, mid-tone
// colour scaling) and the fixed-point zoom. Fades are in 07_Fade.cpp, the per-frame render
// effects in 07_RenderFX.cpp.
//
// Depends on: internal/screenfx.h (colour access), internal/pixels.h (locking), 05_Primitives
// (created here when the engine has none), 02_LogSystem, the C library's rand().
// Build settings: none.

#include <cmath>
#include <cstdlib>
#include <type_traits>
#include <vector>

#include "internal/main.h"
#include "internal/pixels.h"
#include "internal/screenfx.h"
#include "tessarix/log.h"
#include "tessarix/primitives.h"
#include "tessarix/screenfx.h"

// ---- Types and constants -------------------------------------------------

namespace {

constexpr int kMaxAmount = 100;          // Noise and Blur take 0..100
constexpr int kMaxFactor = 255;          // GammaCorrect takes 0..255 percent
constexpr int kNoiseLow = 31, kNoiseHigh = 219;  // channels outside are left alone
constexpr int kGammaLow = 71, kGammaHigh = 179;
constexpr int kBlurNeighbourDivisor = 8;
constexpr double kMinScaleFactor = 0.001;
constexpr int kMaxScaledSide = 16383;    // SDL keeps a 32-bit row's pitch in 16 bits
constexpr int kFixedOne = 65536;         // 16.16 fixed point
constexpr int kFixedShift = 16;
constexpr Uint32 kScaleRed = 0x000000FF, kScaleGreen = 0x0000FF00, kScaleBlue = 0x00FF0000,
                 kScaleAlpha = 0xFF000000;

// ---- Internal helpers ----------------------------------------------------

// Runs fn(pixels, x, y) on every pixel, row by row, with the surface locked.
template <class Fn>
void ForEachPixel(SDL_Surface* surface, Fn&& fn) {
  tsx::pixels::SurfaceLock lock(surface);
  tsx::fx::WithColorAccess(surface, [&](auto pixels) {
    for (int y = 0; y < surface->h; ++y)
      for (int x = 0; x < surface->w; ++x) fn(pixels, x, y);
  });
}

// Replaces every pixel's colour by recolor(red, green, blue), row by row, with the surface
// locked; recolor takes and gives channels as ints in 0..255.
template <class Recolor>
void RecolorInPlace(SDL_Surface* surface, Recolor&& recolor) {
  tsx::pixels::SurfaceLock lock(surface);
  const int w = surface->w, h = surface->h;
  tsx::fx::WithColorAccess(surface, [&](auto pixels) {
    for (int y = 0; y < h; ++y) {
      if constexpr (std::is_same_v<decltype(pixels), tsx::fx::AnyDepth>) {
        for (int x = 0; x < w; ++x) {
          const tsx::fx::Rgb c = pixels.Get(x, y);
          int r = c.r, g = c.g, b = c.b;
          recolor(r, g, b);
          pixels.Put(x, y, {Uint8(r), Uint8(g), Uint8(b)});
        }
      } else {  // 32-bit rows straight through a pointer
        Uint32* row = pixels.Row(y);
        for (int x = 0; x < w; ++x) {
          int r = pixels.RedOf(row[x]), g = pixels.GreenOf(row[x]), b = pixels.BlueOf(row[x]);
          recolor(r, g, b);
          row[x] = pixels.MapInts(r, g, b);
        }
      }
    }
  });
}

// Whether a channel is a mid tone that noise moves; one unsigned compare, no branch.
bool InNoiseWindow(int c) { return unsigned(c - kNoiseLow) <= unsigned(kNoiseHigh - kNoiseLow); }

// One noisy channel: mid tones move by rand() mod amount - amount / 2, wrapping in 8 bits.
int NoisyChannel(int c, int amount) {
  if (!InNoiseWindow(c)) return c;
  return Uint8(c + std::rand() % amount - amount / 2);
}

// One scaled channel: mid tones times factor percent, wrapping in 8 bits.
int ScaledMidTone(int c, int factor) {
  if (c < kGammaLow || c > kGammaHigh) return c;
  return Uint8(c * factor / 100);
}

// The blurred value of one channel: own weight plus the eight neighbours' weights, each
// term cut to 8 bits, the sum wrapping in 8 bits.
struct BlurWeights {
  int own, neighbour;
};

Uint8 BlurTerm(Uint8 c, int weight) { return Uint8(c * weight / 100); }

// Blurs the pixel at (x, y) from the current content of its 3x3 neighbourhood.
template <class Pixels>
tsx::fx::Rgb BlurredPixel(Pixels pixels, int x, int y, int w, int h, BlurWeights weights) {
  const tsx::fx::Rgb own = pixels.Get(x, y);
  Uint8 r = BlurTerm(own.r, weights.own), g = BlurTerm(own.g, weights.own), b = BlurTerm(own.b, weights.own);
  for (int dy = -1; dy <= 1; ++dy) {
    const int ny = y + dy < 0 ? 0 : (y + dy >= h ? h - 1 : y + dy);
    for (int dx = -1; dx <= 1; ++dx) {
      if (dx == 0 && dy == 0) continue;
      const int nx = x + dx < 0 ? 0 : (x + dx >= w ? w - 1 : x + dx);
      const tsx::fx::Rgb n = pixels.Get(nx, ny);
      r = Uint8(r + BlurTerm(n.r, weights.neighbour));
      g = Uint8(g + BlurTerm(n.g, weights.neighbour));
      b = Uint8(b + BlurTerm(n.b, weights.neighbour));
    }
  }
  return {r, g, b};
}

// A 32-bit copy of a surface of another depth, masks red-green-blue-alpha from the low byte.
SDL_Surface* ConvertTo32(SDL_Surface* surface) {
  SDL_PixelFormat format = {};
  format.BitsPerPixel = 32;
  format.BytesPerPixel = 4;
  format.Rmask = kScaleRed;
  format.Gmask = kScaleGreen;
  format.Bmask = kScaleBlue;
  format.Amask = kScaleAlpha;
  format.alpha = SDL_ALPHA_OPAQUE;
  return SDL_ConvertSurface(surface, &format, SDL_SWSURFACE);
}

// One scaled side: truncated, at least 1; 0 when too large for a surface.
int ScaledSide(int side, double factor) {
  const double scaled = std::floor(side * factor);
  if (scaled > kMaxScaledSide) return 0;
  return scaled < 1 ? 1 : int(scaled);
}

// 16.16 step table of count + 1 entries: entry i + 1 = fraction of entry i + step.
std::vector<int> StepTable(int count, int step) {
  std::vector<int> table(size_t(count) + 1);
  table[0] = 0;
  for (int i = 0; i < count; ++i) table[i + 1] = (table[i] & (kFixedOne - 1)) + step;
  return table;
}

// The 16.16 step from sourceSide to destinationSide, in single precision.
int FixedStep(int sourceSide, int destinationSide) {
  return int(float(kFixedOne) * float(sourceSide) / float(destinationSide));
}

// One byte interpolated between two others at fraction (0..65535) of the way.
int Lerp8(int from, int to, int fraction) { return ((((to - from) * fraction) >> kFixedShift) + from) & 0xFF; }

// The four bytes of the pixel bilinearly interpolated from its 2x2 neighbourhood.
Uint32 Bilinear(Uint32 c00, Uint32 c01, Uint32 c10, Uint32 c11, int ex, int ey) {
  Uint32 result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int top = Lerp8(int(c00 >> shift & 0xFF), int(c01 >> shift & 0xFF), ex);
    const int bottom = Lerp8(int(c10 >> shift & 0xFF), int(c11 >> shift & 0xFF), ex);
    result |= Uint32(Lerp8(top, bottom, ey)) << shift;
  }
  return result;
}

// Fills a 32-bit result from a 32-bit source through the 16.16 step tables.
void FillScaled(SDL_Surface* source, SDL_Surface* result, bool smooth) {
  const int sw = source->w - (smooth ? 1 : 0), sh = source->h - (smooth ? 1 : 0);
  const int dw = result->w, dh = result->h;
  const std::vector<int> columns = StepTable(dw, FixedStep(sw, dw));
  const std::vector<int> rows = StepTable(dh, FixedStep(sh, dh));
  const int lastColumn = source->w - 1, lastRow = source->h - 1;
  int sy = 0;
  for (int j = 0; j < dh; ++j) {
    const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<Uint8*>(source->pixels) + sy * source->pitch);
    const Uint32* below = reinterpret_cast<const Uint32*>(static_cast<Uint8*>(source->pixels) +
                                                          (sy < lastRow ? sy + 1 : lastRow) * source->pitch);
    Uint32* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(result->pixels) + j * result->pitch);
    const int ey = rows[j] & (kFixedOne - 1);
    int sx = 0;
    for (int i = 0; i < dw; ++i) {
      if (smooth) {
        const int right = sx < lastColumn ? sx + 1 : lastColumn;
        out[i] = Bilinear(row[sx], row[right], below[sx], below[right], columns[i] & (kFixedOne - 1), ey);
      } else {
        out[i] = row[sx];
      }
      sx += columns[i + 1] >> kFixedShift;
    }
    sy += rows[j + 1] >> kFixedShift;
  }
}

}  // namespace

// ---- Public interface ----------------------------------------------------

// Creates the interface, and the pixel primitives when the engine has none yet.
Tessarix_IScreenFX::Tessarix_IScreenFX() : IInternal(nullptr), deInitIPrimitives(0) {
  if (IPrimitives == nullptr) {
    IPrimitives = new Tessarix_IPrimitives;
    deInitIPrimitives = 1;
  }
  IInternal = new scInternalScreenFX;
  ILogSystem.Msg(5, " \xB7 [IScreenFX] %s\n", tsx::text::kInterfaceCreated);
}

// Frees the interface, and the pixel primitives if it created them.
Tessarix_IScreenFX::~Tessarix_IScreenFX() {
  if (deInitIPrimitives == 1 && IPrimitives != nullptr) {
    delete IPrimitives;
    IPrimitives = nullptr;
  }
  delete IInternal;
  IInternal = nullptr;
  ILogSystem.Msg(5, " \xB7 [IScreenFX] %s\n", tsx::text::kInterfaceDeleted);
}

// Random noise on the mid-tone channels; amount 0..100.
int Tessarix_IScreenFX::Noise(SDL_Surface* surface, int amount) {
  if (!surface || amount < 0 || amount > kMaxAmount) return 0;
  if (amount == 0) return 1;
  RecolorInPlace(surface, [amount](int& r, int& g, int& b) {
    // A pixel with no mid-tone channel (most of them, once a picture has been noised for
    // a while) is passed by one well-predicted test.
    const int anyMidTone = int{InNoiseWindow(r)} | int{InNoiseWindow(g)} | int{InNoiseWindow(b)};
    if (anyMidTone == 0) return;
    r = NoisyChannel(r, amount);  // one rand() per channel, red first
    g = NoisyChannel(g, amount);
    b = NoisyChannel(b, amount);
  });
  return 1;
}

// 3x3 blur in place; amount 0..100.
int Tessarix_IScreenFX::Blur(SDL_Surface* surface, int amount) {
  if (!surface || amount < 0 || amount > kMaxAmount) return 0;
  const BlurWeights weights = {kMaxAmount - amount, amount / kBlurNeighbourDivisor};
  const int w = surface->w, h = surface->h;
  ForEachPixel(surface, [&](auto pixels, int x, int y) {
    pixels.Put(x, y, BlurredPixel(pixels, x, y, w, h, weights));
  });
  return 1;
}

// Scales the mid-tone channels by percent factors 0..255.
int Tessarix_IScreenFX::GammaCorrect(SDL_Surface* surface, int red, int green, int blue) {
  if (!surface) return 0;
  for (int factor : {red, green, blue})
    if (factor < 0 || factor > kMaxFactor) return 0;
  RecolorInPlace(surface, [red, green, blue](int& r, int& g, int& b) {
    r = ScaledMidTone(r, red);
    g = ScaledMidTone(g, green);
    b = ScaledMidTone(b, blue);
  });
  return 1;
}

// A new 32-bit copy zoomed by the factors; null for a null surface or a result too large.
SDL_Surface* Tessarix_IScreenFX::Scale(SDL_Surface* surface, double factorX, double factorY, int smooth) {
  if (!surface || surface->w <= 0 || surface->h <= 0) return nullptr;
  if (!(factorX >= kMinScaleFactor)) factorX = kMinScaleFactor;  // also catches NaN
  if (!(factorY >= kMinScaleFactor)) factorY = kMinScaleFactor;
  SDL_Surface* converted = surface->format->BitsPerPixel == 32 ? nullptr : ConvertTo32(surface);
  SDL_Surface* source = converted ? converted : surface;
  const int width = ScaledSide(source->w, factorX), height = ScaledSide(source->h, factorY);
  SDL_Surface* result = nullptr;
  if (source->format->BitsPerPixel == 32 && width > 0 && height > 0)
    result = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, source->format->Rmask, source->format->Gmask,
                                  source->format->Bmask, source->format->Amask);
  if (result) {
    tsx::pixels::SurfaceLock lock(source);
    FillScaled(source, result, smooth != 0);
    SDL_SetAlpha(result, SDL_SRCALPHA, SDL_ALPHA_OPAQUE);
  }
  if (converted) SDL_FreeSurface(converted);
  return result;
}
