// 05_Primitives.cpp - pixel primitives: locking, single pixels at any depth, runs of 16
// pixels, lines and outlines, RGB/HSV conversion and the pixel-exact collision test.
//
// Depends on: internal/pixels.h (pixel access), internal/cursor_guard.h (cursor
// cooperation of Rect), 02_LogSystem.
// Build settings: none.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "internal/cursor_guard.h"
#include "internal/main.h"
#include "internal/pixels.h"
#include "internal/primitives.h"
#include "tessarix/core.h"
#include "tessarix/log.h"
#include "tessarix/primitives.h"

// ---- Types and constants -------------------------------------------------

namespace {

constexpr int kRunLength = 16;                  // pixels moved by Put16Pixel / Get16Pixel
constexpr unsigned int kDebugImageColor = 0xFF;  // outlines of the two images
constexpr unsigned int kDebugOverlapColor = 0xFF0000;
constexpr float kChannelMax = 255.0f;
constexpr float kDegreesPerSector = 60.0f;
constexpr float kFullCircle = 360.0f;
constexpr float kNoHue = -1.0f;

// What this file writes to the log.
namespace msg {
constexpr char kLifecycle[] = " \xB7 [IPrimitives] %s\n";  // with the shared created/deleted text
constexpr char kLockFailed[] = " \xB7 [IPrimitives->Lock()] Error: %s\n";
}  // namespace msg

// ---- Internal helpers ----------------------------------------------------

// True when (x, y) lies inside both the surface and its clip rectangle.
bool InsideSurfaceAndClip(const SDL_Surface* s, int x, int y) {
  if (x < 0 || y < 0 || x >= s->w || y >= s->h) return false;
  const SDL_Rect& clip = s->clip_rect;
  return x >= clip.x && x < clip.x + clip.w && y >= clip.y && y < clip.y + clip.h;
}

// First 32-bit pixel of the run (x .. x+15, y).
Uint32* RunStart(SDL_Surface* s, short x, short y) {
  return static_cast<Uint32*>(s->pixels) + x + y * (s->pitch / 4);
}

// The last column / row covered by a placed rectangle.
int RightEdge(const SDL_Rect& r) { return r.x + r.w - 1; }
int BottomEdge(const SDL_Rect& r) { return r.y + r.h - 1; }

// One 8-bit channel from a 0..1 value: truncated toward zero through a 16-bit integer.
unsigned char ChannelByte(float value) { return static_cast<unsigned char>(static_cast<Sint16>(value * kChannelMax)); }

}  // namespace

// ---- Public interface ----------------------------------------------------

// Creates the stateless toolbox.
Tessarix_IPrimitives::Tessarix_IPrimitives() : IInternal(new scInternalPrimitives) {
  ILogSystem.Msg(5, msg::kLifecycle, tsx::text::kInterfaceCreated);
}

// Deletes the toolbox.
Tessarix_IPrimitives::~Tessarix_IPrimitives() {
  delete IInternal;
  IInternal = nullptr;
  ILogSystem.Msg(5, msg::kLifecycle, tsx::text::kInterfaceDeleted);
}

// Locks the surface when SDL requires it; logs when the lock fails.
void Tessarix_IPrimitives::Lock(SDL_Surface* s) {
  if (!s || !tsx::pixels::NeedsLock(s)) return;
  if (SDL_LockSurface(s) < 0) ILogSystem.Msg(2, msg::kLockFailed, SDL_GetError());
}

// Unlocks what Lock locked.
void Tessarix_IPrimitives::UnLock(SDL_Surface* s) {
  if (s && tsx::pixels::NeedsLock(s)) SDL_UnlockSurface(s);
}

// Writes one pixel; positions outside the surface or its clip rectangle are ignored.
void Tessarix_IPrimitives::PutPixel(SDL_Surface* s, short x, short y, unsigned int color, unsigned char lock) {
  if (!s || !InsideSurfaceAndClip(s, x, y)) return;
  if (lock == 1) Lock(s);
  tsx::pixels::Write(s, x, y, color);
  if (lock == 1) UnLock(s);
}

// Reads one pixel; (x, y) must lie inside the surface.
unsigned int Tessarix_IPrimitives::GetPixel(SDL_Surface* s, short x, short y, unsigned char lock) {
  if (!s) return 0;
  if (lock == 1) Lock(s);
  const unsigned int value = tsx::pixels::Read(s, x, y) & tsx::pixels::UsedBits(s->format);
  if (lock == 1) UnLock(s);
  return value;
}

// Writes pixels[0..15] to (x .. x+15, y) of a 32-bit surface.
void Tessarix_IPrimitives::Put16Pixel(SDL_Surface* s, short x, short y, unsigned int* pixels, unsigned char lock) {
  if (!s || !pixels || s->format->BytesPerPixel != 4) return;
  if (lock == 1) Lock(s);
  std::memcpy(RunStart(s, x, y), pixels, kRunLength * sizeof(Uint32));
  if (lock == 1) UnLock(s);
}

// Reads (x .. x+15, y) of a 32-bit surface into pixels[0..15].
void Tessarix_IPrimitives::Get16Pixel(SDL_Surface* s, short x, short y, unsigned int* pixels, unsigned char) {
  if (!s || !pixels || s->format->BytesPerPixel != 4) return;
  Lock(s);
  std::memcpy(pixels, RunStart(s, x, y), kRunLength * sizeof(Uint32));
  UnLock(s);
}

// Fills x1 .. x2 of row y.
void Tessarix_IPrimitives::HLine(SDL_Surface* s, short x1, short x2, short y, unsigned int color) {
  if (!s) return;
  SDL_Rect line = {x1, y, static_cast<Uint16>(x2 - x1 + 1), 1};
  SDL_FillRect(s, &line, color);
}

// Fills rows y1 .. y2 of column x.
void Tessarix_IPrimitives::VLine(SDL_Surface* s, short x, short y1, short y2, unsigned int color) {
  if (!s) return;
  SDL_Rect line = {x, y1, 1, static_cast<Uint16>(y2 - y1 + 1)};
  SDL_FillRect(s, &line, color);
}

// Draws the outline from (x1, y1) to (x2, y2), keeping the software cursor out of it.
void Tessarix_IPrimitives::Rect(SDL_Surface* s, short x1, short x2, short y1, short y2, unsigned int color) {
  if (!s) return;
  SDL_Rect outline = {x1, y1, static_cast<Uint16>(x2 - x1 + 1), static_cast<Uint16>(y2 - y1 + 1)};
  tsx::CursorGuard guard(s, &outline);
  HLine(s, x1, x2, y1, color);
  HLine(s, x1, x2, y2, color);
  VLine(s, x1, y1, y2, color);
  VLine(s, x2, y1, y2, color);
}

// Converts 8-bit RGB to hue in degrees (-1 for none), saturation and value in 0..1.
void Tessarix_IPrimitives::RGBtoHSV(unsigned char r, unsigned char g, unsigned char b, float* h, float* s,
                                    float* v) {
  const float red = r / kChannelMax, green = g / kChannelMax, blue = b / kChannelMax;
  const float max = std::max({red, green, blue});
  const float min = std::min({red, green, blue});
  const float delta = max - min;
  float hue, saturation;
  if (max == 0.0f) {
    saturation = 0.0f;
    hue = kNoHue;
  } else {
    saturation = delta / max;
    if (red == max) hue = (green - blue) / delta;
    else if (green == max) hue = 2.0f + (blue - red) / delta;
    else hue = 4.0f + (red - green) / delta;
    hue *= kDegreesPerSector;
    if (hue < 0.0f) hue += kFullCircle;
  }
  if (h) *h = hue;
  if (s) *s = saturation;
  if (v) *v = max;
}

// Converts hue in degrees, saturation and value in 0..1 to 8-bit RGB.
void Tessarix_IPrimitives::HSVtoRGB(float h, float s, float v, unsigned char* r, unsigned char* g, unsigned char* b) {
  float red, green, blue;
  if (s == 0.0f) {
    red = green = blue = v;
  } else {
    const float sector = h / kDegreesPerSector;
    const int i = static_cast<int>(std::floor(sector));
    const float f = sector - i;
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    switch (i) {
      case 0: red = v, green = t, blue = p; break;
      case 1: red = q, green = v, blue = p; break;
      case 2: red = p, green = v, blue = t; break;
      case 3: red = p, green = q, blue = v; break;
      case 4: red = t, green = p, blue = v; break;
      default: red = v, green = p, blue = q; break;
    }
  }
  if (r) *r = ChannelByte(red);
  if (g) *g = ChannelByte(green);
  if (b) *b = ChannelByte(blue);
}

// 1 when the two placed images have a solid (non-key) pixel at the same position.
unsigned char Tessarix_IPrimitives::PixelCollision(SDL_Surface* s1, SDL_Rect* r1, SDL_Surface* s2, SDL_Rect* r2,
                                                   unsigned char debug, SDL_Rect* src1, SDL_Rect* src2) {
  if (!s1 || !s2 || !r1 || !r2) return 0;
  SDL_Surface* screen = Tessarix.screen;
  if (debug && screen) {
    Rect(screen, r1->x, RightEdge(*r1), r1->y, BottomEdge(*r1), kDebugImageColor);
    Rect(screen, r2->x, RightEdge(*r2), r2->y, BottomEdge(*r2), kDebugImageColor);
  }
  if (r1->x > RightEdge(*r2) || r2->x > RightEdge(*r1) || r1->y > BottomEdge(*r2) || r2->y > BottomEdge(*r1)) return 0;

  int left = std::max<int>(r1->x, r2->x), right = std::min(RightEdge(*r1), RightEdge(*r2));
  int top = std::max<int>(r1->y, r2->y), bottom = std::min(BottomEdge(*r1), BottomEdge(*r2));
  if (debug && screen) Rect(screen, left, right, top, bottom, kDebugOverlapColor);

  // Offsets from plane to source coordinates.
  const int shiftX1 = (src1 ? src1->x : 0) - r1->x, shiftY1 = (src1 ? src1->y : 0) - r1->y;
  const int shiftX2 = (src2 ? src2->x : 0) - r2->x, shiftY2 = (src2 ? src2->y : 0) - r2->y;
  // Only pixels that exist in both sources are read; a source area reaching outside its
  // surface has nothing solid there.
  left = std::max({left, -shiftX1, -shiftX2});
  right = std::min({right, s1->w - 1 - shiftX1, s2->w - 1 - shiftX2});
  top = std::max({top, -shiftY1, -shiftY2});
  bottom = std::min({bottom, s1->h - 1 - shiftY1, s2->h - 1 - shiftY2});
  if (left > right || top > bottom) return 0;

  Lock(s1);
  Lock(s2);
  const Uint32 used1 = tsx::pixels::UsedBits(s1->format), used2 = tsx::pixels::UsedBits(s2->format);
  const Uint32 key1 = s1->format->colorkey & used1, key2 = s2->format->colorkey & used2;
  unsigned char hit = 0;
  for (int y = top; y <= bottom && !hit; ++y) {
    for (int x = left; x <= right; ++x) {
      if ((tsx::pixels::Read(s1, x + shiftX1, y + shiftY1) & used1) == key1) continue;
      if ((tsx::pixels::Read(s2, x + shiftX2, y + shiftY2) & used2) != key2) {
        hit = 1;
        break;
      }
    }
  }
  UnLock(s1);
  UnLock(s2);
  return hit;
}
