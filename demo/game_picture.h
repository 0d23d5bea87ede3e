// game_picture.h - the picture of one game frame as mazeblast draws it (maze, bombs, the ash
// round the fallen, players, panel), each part timed in the log's profiler (F11 shows it).
//
// Depends on: tessarix.h (the log's profiler), map, bomb_manager, player, interface,
// screen_effects.
// Build settings: none.

#pragma once

#include <tessarix.h>

class Map;
class BombManager;
class Player;
class Interface;
class Ashes;

// ---- Public interface ----------------------------------------------------

// Times the code of its scope under a name in the log's profiler; sections nest.
class ProfiledSection {
 public:
  explicit ProfiledSection(const char* name) : name(name) { ILogSystem.ProfileBegin(name); }
  ~ProfiledSection() { ILogSystem.ProfileEnd(name); }
  ProfiledSection(const ProfiledSection&) = delete;
  ProfiledSection& operator=(const ProfiledSection&) = delete;

 private:
  const char* name;
};

// What one game frame shows (nothing owned).
struct GamePicture {
  Map* map;
  BombManager* bombs;
  Player* players[2];
  Interface* panel;
  Ashes* ashes;
};

// Draws the frame on the screen: maze, bombs, ash, players, panel (no flip).
void DrawGamePicture(const GamePicture& picture);
