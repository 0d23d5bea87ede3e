// sound_cues.cpp - sound cues read from the difference between two states of the game.
//
// Depends on: player, map, bomb_manager.
// Build settings: none.

#include "sound_cues.h"

#include "bomb_manager.h"
#include "map.h"
#include "player.h"

// ---- Internal helpers (members) -------------------------------------------

// The parts of the game that make a sound when they change.
SoundCues::Snapshot SoundCues::Take(const Player* const players[2], const Map& map, const BombManager& bombs) {
  Snapshot now;
  for (int i = 0; i < 2; ++i) now.playerStates[size_t(i)] = players[i]->GetState();
  for (int slot = 0; slot < TOTAL_BOMS; ++slot) {
    const Bomb* bomb = bombs.GetBomb(slot);
    now.bombStates[size_t(slot)] = bomb ? bomb->GetState() : -1;
  }
  for (int cell = 0; cell < TOTAL_TILES; ++cell) {
    const Tile* tile = map.GetTile(cell);
    if (tile && tile->GetName() == TILE_LADRILLO && tile->GetType() == TILETYPE_WALL) ++now.standingBricks;
  }
  return now;
}

// ---- Public interface ----------------------------------------------------

// Takes the game as it is now as the starting point.
void SoundCues::Reset(const Player* const players[2], const Map& map, const BombManager& bombs) {
  last = Take(players, map, bombs);
}

// The cues of what changed since the last call: drops, explosions, bricks, deaths, returns.
std::vector<SoundCue> SoundCues::Observe(const Player* const players[2], const Map& map, const BombManager& bombs) {
  const Snapshot now = Take(players, map, bombs);
  bool dropped = false, exploded = false;
  for (size_t slot = 0; slot < now.bombStates.size(); ++slot) {
    const int before = last.bombStates[slot], after = now.bombStates[slot];
    dropped = dropped || (before == -1 && after == TICKING);
    exploded = exploded || (after == EXPLODING && before != EXPLODING);
  }
  std::vector<SoundCue> cues;
  if (dropped) cues.push_back(SoundCue::kBombDropped);
  if (exploded) cues.push_back(SoundCue::kExplosion);
  if (now.standingBricks < last.standingBricks) cues.push_back(SoundCue::kBrickBroken);
  for (size_t i = 0; i < 2; ++i) {
    if (now.playerStates[i] == DYING && last.playerStates[i] != DYING) cues.push_back(SoundCue::kPlayerDied);
    if (last.playerStates[i] == DYING && now.playerStates[i] != DYING) cues.push_back(SoundCue::kPlayerBack);
  }
  last = now;
  return cues;
}
