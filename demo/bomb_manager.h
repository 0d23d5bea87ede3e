// bomb_manager.h - all bombs in 48 slots (12 per player): fuses, chained explosions,
// flames along rows and columns, breaking bricks.
//
// Depends on: bomb.h, map.h, main.h.
// Build settings: none.

#pragma once

#include <array>
#include <memory>
#include <string>

#include "bomb.h"
#include "main.h"

class Map;

class BombManager {
 public:
  BombManager();
  ~BombManager();
  BombManager(const BombManager&) = delete;
  BombManager& operator=(const BombManager&) = delete;

  void Update(Map* map);
  void ExplodeBomb(Map* map, int slot);
  void SetExplosion(Map* map, int slot);
  void ExpandExplosion(Map* map, int slot, int direction, int middle, int end);
  bool CheckWall(int x, int y, Map* map, int slot);
  void Draw();

  // The first free slot of player p among its first `count` slots, or -1.
  int GetFreeBomb(int p, int count) const;
  // Puts a new bomb into a free slot.
  void PutBomb(int slot, std::unique_ptr<Bomb> bomb);
  // The bomb in that slot; null when the slot is free.
  Bomb* GetBomb(int slot) const;

  // Loads every picture a bomb needs once, to find a missing or damaged package at
  // start-up instead of at the first explosion; false with a message when one is missing.
  static bool CheckResources(const char* package, std::string* error);

 private:
  bool IsStillBurning(int index, int exceptSlot) const;
  void EndExplosion(Map* map, int slot);

  std::array<std::unique_ptr<Bomb>, TOTAL_BOMS> bombs;
};
