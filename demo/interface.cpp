// interface.cpp - the status panel: player columns with bombs and fire, or the revive hint.
//
// Depends on: player, tessarix.h (Tessarix_CFont, the engine's screen), main.h.
// Build settings: none.

#include "interface.h"

#include <cstdio>

#include "main.h"
#include "player.h"

// ---- Types and constants -------------------------------------------------

namespace {

constexpr SDL_Rect kPanelBox = {0, LEVEL_HEIGHT, LEVEL_WIDTH, 32};
constexpr int kTitleY = 450;
constexpr int kDetailY = 465;
constexpr int kTextIndent = 2;
constexpr int kFireColumn = 65;

}  // namespace

// ---- Public interface ----------------------------------------------------

// A panel that writes with that font (not owned).
Interface::Interface(Tessarix_CFont* font) : panelBox(kPanelBox), font(font) {}

// Puts the player into the first free column; ignored when all four are taken.
void Interface::LoadPlayer(Player* player) {
  for (Player*& column : players) {
    if (column) continue;
    column = player;
    return;
  }
}

// Clears the panel to black and writes each player's column.
void Interface::Draw() {
  SDL_Surface* screen = Tessarix.screen;
  if (!screen) return;
  SDL_FillRect(screen, &panelBox, SDL_MapRGB(screen->format, 0, 0, 0));
  if (!font) return;
  char text[64];
  for (int column = 0; column < kColumns; ++column) {
    const Player* player = players[size_t(column)];
    if (!player) continue;
    const int x = column * SPACE + kTextIndent;
    std::snprintf(text, sizeof text, "Player %i", column + 1);
    font->PutString(screen, x, kTitleY, text, nullptr);
    if (player->GetState() == DYING) {
      std::snprintf(text, sizeof text, "F%i para resucitar", column + 1);
      font->PutString(screen, x, kDetailY, text, nullptr);
      continue;
    }
    std::snprintf(text, sizeof text, "Bombas: %i", player->GetNumBombs());
    font->PutString(screen, x, kDetailY, text, nullptr);
    std::snprintf(text, sizeof text, "Fuego: %i", player->GetFireRange());
    font->PutString(screen, column * SPACE + kFireColumn, kDetailY, text, nullptr);
  }
}
