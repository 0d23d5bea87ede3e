// sound_cues.h - what the game should sound like after a logic frame: bombs dropped and
// exploding, bricks breaking, players dying and coming back, read from the game's state.
//
// Depends on: player.h, map.h, bomb_manager.h, main.h.
// Build settings: none.

#pragma once

#include <array>
#include <vector>

#include "main.h"

class Player;
class Map;
class BombManager;

// ---- Types and constants -------------------------------------------------

enum class SoundCue { kBombDropped, kExplosion, kBrickBroken, kPlayerDied, kPlayerBack };
constexpr int kSoundCues = 5;

// The "SND" blocks of the game's package, in the order of SoundCue, and the "MUS" block.
constexpr const char* kSoundNames[kSoundCues] = {"poner bomba", "explosion", "ladrillo roto", "muerte", "resucitar"};
constexpr char kMusicName[] = "musica";

// ---- Public interface ----------------------------------------------------

// Compares the game with how it was after the previous frame.
class SoundCues {
 public:
  // Takes the game as it is now as the starting point; gives nothing.
  void Reset(const Player* const players[2], const Map& map, const BombManager& bombs);
  // The cues of what changed since the last call, in a fixed order.
  std::vector<SoundCue> Observe(const Player* const players[2], const Map& map, const BombManager& bombs);

 private:
  struct Snapshot {
    std::array<int, 2> playerStates{};
    std::array<int, TOTAL_BOMS> bombStates{};  // -1: no bomb in the slot
    int standingBricks = 0;
  };
  static Snapshot Take(const Player* const players[2], const Map& map, const BombManager& bombs);

  Snapshot last;
};
