// interface.h - the status panel under the maze: one column per player with its bombs,
// its fire range or, while it is dead, how to bring it back.
//
// Depends on: player.h, tessarix.h (Tessarix_CFont), main.h.
// Build settings: none.

#pragma once

#include <array>

#include <tessarix.h>

class Player;

class Interface {
 public:
  static constexpr int kColumns = 4;

  // A panel that writes with that font (not owned).
  explicit Interface(Tessarix_CFont* font);

  // Puts the player into the first free column; ignored when all four are taken.
  void LoadPlayer(Player* player);
  void Draw();

 private:
  SDL_Rect panelBox;
  Tessarix_CFont* font;
  std::array<Player*, kColumns> players{};
};
