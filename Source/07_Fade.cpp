// 07_Fade.cpp - timed fades of a screen area to a colour or to an image.
//
// A fade copies the area, then blends the target over that copy at rising per-surface
// alpha, flipping the screen every round, and ends on the target drawn opaque. Each round
// lasts at least time / (255 / step) ms on the library clock; a fade that runs late widens
// its step, so slow screens skip alpha levels instead of overrunning.
//
// Depends on: internal/clock.h (ticks and sleeps), internal/cursor_guard.h (the cursor
// stays out of the copied area), the engine's screen.
// Build settings: none.

#include <algorithm>
#include <memory>

#include "internal/clock.h"
#include "internal/cursor_guard.h"
#include "internal/screenfx.h"
#include "tessarix.h"

// ---- Types and constants -------------------------------------------------

namespace {

constexpr int kAlphaLevels = 255;
constexpr int kLastBlendedAlpha = 254;
constexpr unsigned int kFirstStep = 2;
constexpr unsigned int kStepGrowth = 2;

struct FreeSurface {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using OwnedSurface = std::unique_ptr<SDL_Surface, FreeSurface>;

// What one fade blends: the saved area, the target and the part of it that is shown.
struct FadePlan {
  SDL_Surface* screen;
  SDL_Rect area;          // on the screen, inside it
  OwnedSurface backup;    // the area as it was
  SDL_Surface* target;    // colour surface, copy of the image area, or the image itself
  SDL_Rect shown;         // part of the target drawn into the area
  OwnedSurface ownedTarget;
  OwnedSurface work;      // whole-screen canvas for hardware screens, else null
};

// Puts a surface's per-surface alpha settings back as they were when it was made.
class AlphaKeeper {
 public:
  explicit AlphaKeeper(SDL_Surface* s) : surface_(s), flags_(s->flags & SDL_SRCALPHA), alpha_(s->format->alpha) {}
  ~AlphaKeeper() { SDL_SetAlpha(surface_, flags_, alpha_); }
  AlphaKeeper(const AlphaKeeper&) = delete;
  AlphaKeeper& operator=(const AlphaKeeper&) = delete;

 private:
  SDL_Surface* surface_;
  Uint32 flags_;
  Uint8 alpha_;
};

// ---- Internal helpers ----------------------------------------------------

// A system-memory surface of that size in the screen's pixel format.
OwnedSurface ScreenFormatSurface(const SDL_Surface* screen, int w, int h) {
  const SDL_PixelFormat* f = screen->format;
  return OwnedSurface(
      SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask));
}

// The part of r that lies inside a w x h surface (width or height 0 when none).
SDL_Rect ClipToBounds(const SDL_Rect& r, int w, int h) {
  const int left = std::max<int>(r.x, 0), top = std::max<int>(r.y, 0);
  const int right = std::min<int>(r.x + r.w, w), bottom = std::min<int>(r.y + r.h, h);
  if (right <= left || bottom <= top) return {Sint16(left), Sint16(top), 0, 0};
  return {Sint16(left), Sint16(top), Uint16(right - left), Uint16(bottom - top)};
}

// Blits without letting SDL change the caller's rectangles.
void Blit(SDL_Surface* source, const SDL_Rect* part, SDL_Surface* destination, const SDL_Rect& at) {
  SDL_Rect from = part ? *part : SDL_Rect{0, 0, Uint16(source->w), Uint16(source->h)};
  SDL_Rect to = at;
  SDL_UpperBlit(source, &from, destination, &to);
}

// The whole screen or the requested area, clipped to the screen.
SDL_Rect ScreenArea(const SDL_Surface* screen, const SDL_Rect* area) {
  const SDL_Rect whole = {0, 0, Uint16(screen->w), Uint16(screen->h)};
  return ClipToBounds(area ? *area : whole, screen->w, screen->h);
}

// Saves the area and, on hardware screens, the whole screen into a work canvas.
bool SaveScreen(FadePlan& plan) {
  plan.backup = ScreenFormatSurface(plan.screen, plan.area.w, plan.area.h);
  if (!plan.backup) return false;
  Blit(plan.screen, &plan.area, plan.backup.get(), {0, 0, 0, 0});
  if (plan.screen->flags & SDL_HWSURFACE) {
    plan.work = ScreenFormatSurface(plan.screen, plan.screen->w, plan.screen->h);
    if (!plan.work) return false;
    Blit(plan.screen, nullptr, plan.work.get(), {0, 0, 0, 0});
  }
  return true;
}

// Draws the backup and the target at this alpha into the area, then flips.
void ShowRound(FadePlan& plan, Uint8 alpha) {
  SDL_SetAlpha(plan.target, SDL_SRCALPHA, alpha);
  SDL_Surface* canvas = plan.work ? plan.work.get() : plan.screen;
  Blit(plan.backup.get(), nullptr, canvas, plan.area);
  Blit(plan.target, &plan.shown, canvas, plan.area);
  if (plan.work) {
    SDL_SetAlpha(plan.work.get(), 0, SDL_ALPHA_OPAQUE);
    Blit(plan.work.get(), nullptr, plan.screen, {0, 0, 0, 0});
  }
  SDL_Flip(plan.screen);
}

// Waits out the rest of a round on the library clock; the time the round took.
Uint32 FinishRound(Uint32 roundStart, Uint32 roundTime) {
  Uint32 elapsed = tsx::clock::Ticks() - roundStart;
  if (elapsed < roundTime) {
    tsx::clock::Delay(roundTime - elapsed);
    elapsed = tsx::clock::Ticks() - roundStart;
  }
  return elapsed;
}

// Blends the target in over `time` ms and leaves it drawn opaque.
void RunFade(FadePlan& plan, unsigned int time) {
  unsigned int step = kFirstStep;
  for (unsigned int alpha = 0; alpha <= kLastBlendedAlpha; alpha += step) {
    const Uint32 roundStart = tsx::clock::Ticks();
    ShowRound(plan, Uint8(alpha));
    const Uint32 roundTime = time / std::max(1u, kAlphaLevels / step);
    const Uint64 elapsed = FinishRound(roundStart, roundTime);
    if (elapsed * ((kAlphaLevels - alpha) / step) > time) step += kStepGrowth;
  }
  SDL_SetAlpha(plan.target, 0, SDL_ALPHA_OPAQUE);
  Blit(plan.target, &plan.shown, plan.screen, plan.area);
  SDL_Flip(plan.screen);
}

// Saves the screen area and runs the fade with the cursor kept out of it.
int FadeArea(FadePlan& plan, unsigned int time) {
  tsx::CursorGuard guard(plan.screen, &plan.area);
  if (!SaveScreen(plan)) return 0;
  RunFade(plan, time);
  return 1;
}

}  // namespace

// ---- Public interface ----------------------------------------------------

// Fades the area (null: whole screen) to a colour over `time` ms.
int Tessarix_IScreenFX::FadeToColor(unsigned char red, unsigned char green, unsigned char blue, unsigned int time,
                                    SDL_Rect* area) {
  SDL_Surface* screen = Tessarix.screen;
  if (!screen) return 0;
  FadePlan plan{screen, ScreenArea(screen, area), nullptr, nullptr, {}, nullptr, nullptr};
  if (plan.area.w == 0 || plan.area.h == 0) return 1;
  plan.ownedTarget = ScreenFormatSurface(screen, plan.area.w, plan.area.h);
  if (!plan.ownedTarget) return 0;
  plan.target = plan.ownedTarget.get();
  SDL_FillRect(plan.target, nullptr, SDL_MapRGB(screen->format, red, green, blue));
  plan.shown = {0, 0, plan.area.w, plan.area.h};
  return FadeArea(plan, time);
}

// Fades the area (null: whole screen) to an area of the image (null: whole image).
int Tessarix_IScreenFX::FadeToImage(SDL_Surface* image, unsigned int time, SDL_Rect* area, SDL_Rect* imageArea) {
  SDL_Surface* screen = Tessarix.screen;
  if (!image || !screen) return 0;
  const SDL_Rect requested = area ? *area : SDL_Rect{0, 0, Uint16(screen->w), Uint16(screen->h)};
  FadePlan plan{screen, ScreenArea(screen, area), nullptr, nullptr, {}, nullptr, nullptr};
  if (plan.area.w == 0 || plan.area.h == 0) return 1;
  // The part of the image that lands in the visible area, never more than the area.
  SDL_Rect part = imageArea ? *imageArea : SDL_Rect{0, 0, Uint16(image->w), Uint16(image->h)};
  const int cutLeft = plan.area.x - requested.x, cutTop = plan.area.y - requested.y;
  part = {Sint16(part.x + cutLeft), Sint16(part.y + cutTop), Uint16(std::max(0, part.w - cutLeft)),
          Uint16(std::max(0, part.h - cutTop))};
  part.w = std::min(part.w, plan.area.w);
  part.h = std::min(part.h, plan.area.h);
  if (image->flags & SDL_HWSURFACE) {
    plan.ownedTarget = ScreenFormatSurface(screen, std::max<int>(part.w, 1), std::max<int>(part.h, 1));
    if (!plan.ownedTarget) return 0;
    Blit(image, &part, plan.ownedTarget.get(), {0, 0, 0, 0});
    plan.target = plan.ownedTarget.get();
    plan.shown = {0, 0, part.w, part.h};
    return FadeArea(plan, time);
  }
  AlphaKeeper keepAlpha(image);
  plan.target = image;
  plan.shown = part;
  return FadeArea(plan, time);
}
