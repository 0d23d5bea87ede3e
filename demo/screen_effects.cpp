// screen_effects.cpp - the fades between menu and game, and the ash round dead players.
//
// Depends on: tessarix.h (IScreenFX, the engine's screen), player, main.h.
// Build settings: none.

#include "screen_effects.h"

#include <algorithm>

#include "main.h"
#include "player.h"

// ---- Types and constants -------------------------------------------------

namespace {

constexpr int kAshWidth = PLAYER_WIDTH + 2 * kAshMargin;
constexpr int kAshHeight = PLAYER_HEIGHT + 2 * kAshMargin;

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// ---- Internal helpers ----------------------------------------------------

// A surface of that size in the screen's pixel format.
Surface ScreenLikeSurface(int width, int height) {
  const SDL_PixelFormat* format = Tessarix.screen->format;
  return Surface(SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, format->BitsPerPixel, format->Rmask,
                                      format->Gmask, format->Bmask, format->Amask),
                 SDL_FreeSurface);
}

// The ash area round a player, kept inside the play area.
SDL_Rect AshArea(const Player& player) {
  return {static_cast<Sint16>(std::clamp(player.GetX() - kAshMargin, 0, LEVEL_WIDTH - kAshWidth)),
          static_cast<Sint16>(std::clamp(player.GetY() - kAshMargin, 0, LEVEL_HEIGHT - kAshHeight)), kAshWidth,
          kAshHeight};
}

}  // namespace

// ---- Public interface ----------------------------------------------------

// Fades the screen to black.
void FadeToBlack() { IScreenFX->FadeToColor(0, 0, 0, kFadeMilliseconds, nullptr); }

// Draws the first picture and fades it in from black.
void FadeInFromBlack(void (*render)(int)) {
  render(0);
  Surface picture = ScreenLikeSurface(Tessarix.screen->w, Tessarix.screen->h);
  if (!picture) return;
  SDL_BlitSurface(Tessarix.screen, nullptr, picture.get(), nullptr);
  SDL_FillRect(Tessarix.screen, nullptr, SDL_MapRGB(Tessarix.screen->format, 0, 0, 0));
  IScreenFX->FadeToImage(picture.get(), kFadeMilliseconds, nullptr, nullptr);
}

// Turns the ground round each dead player grey through the render effect.
void Ashes::Draw(const Player* const players[2]) {
  for (int index = 0; index < 2; ++index) {
    if (players[index]->GetState() != DYING) continue;
    if (!from) from = ScreenLikeSurface(kAshWidth, kAshHeight);
    if (!to) to = ScreenLikeSurface(kAshWidth, kAshHeight);
    if (!from || !to) return;
    SDL_Rect area = AshArea(*players[index]);
    SDL_BlitSurface(Tessarix.screen, &area, from.get(), nullptr);
    IScreenFX->RenderFX(from.get(), to.get(), TSX_FX_GREY);
    SDL_BlitSurface(to.get(), nullptr, Tessarix.screen, &area);
  }
}

// Frees the buffers.
void Ashes::Free() {
  from.reset();
  to.reset();
}
