// screen_effects.h - mazeblast's screen effects: the fades between the title menu and a game,
// and the grey ash that the render effect lays on the ground round a dead player.
//
// Depends on: tessarix.h (IScreenFX, the engine's screen), player.h, main.h.
// Build settings: none.

#pragma once

#include <memory>

#include <tessarix.h>

class Player;

// ---- Types and constants -------------------------------------------------

// How long a fade between the menu and a game lasts.
constexpr Uint32 kFadeMilliseconds = 300;
// How far the ash round a dead player reaches past the sprite.
constexpr int kAshMargin = 8;

// ---- Public interface ----------------------------------------------------

// Fades the screen to black (leaving the menu, leaving a game).
void FadeToBlack();
// Draws the first picture with `render` and fades it in from black (entering a game).
void FadeInFromBlack(void (*render)(int));

// The grey ash round dead players; keeps the two buffers of the render effect.
class Ashes {
 public:
  // Turns the ground round each dead player grey; drawn before the players.
  void Draw(const Player* const players[2]);
  // Frees the buffers (they come back when a player dies again).
  void Free();

 private:
  using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;
  Surface from{nullptr, SDL_FreeSurface};
  Surface to{nullptr, SDL_FreeSurface};
};
