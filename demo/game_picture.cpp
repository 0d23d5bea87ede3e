// game_picture.cpp - one game frame's picture, part by part under the profiler.
//
// Depends on: map, bomb_manager, player, interface, screen_effects.
// Build settings: none.

#include "game_picture.h"

#include "bomb_manager.h"
#include "interface.h"
#include "map.h"
#include "player.h"
#include "screen_effects.h"

// ---- Public interface ----------------------------------------------------

// Draws the frame: maze, bombs, ash, players, panel.
void DrawGamePicture(const GamePicture& picture) {
  ProfiledSection render("render");
  {
    ProfiledSection section("maze");
    picture.map->Draw();
  }
  {
    ProfiledSection section("bombs");
    picture.bombs->Draw();
  }
  {
    ProfiledSection section("players");
    const Player* fallen[2] = {picture.players[0], picture.players[1]};
    picture.ashes->Draw(fallen);  // under the players, so that only the ground round the fallen turns grey
    picture.players[0]->Draw();
    picture.players[1]->Draw();
  }
  {
    ProfiledSection section("panel");
    picture.panel->Draw();
  }
}
