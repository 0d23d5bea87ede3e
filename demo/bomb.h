// bomb.h - one bomb: its fuse, its explosion's flame cells and the bricks it breaks.
//
// Depends on: tessarix.h (Tessarix_CSprite, Tessarix_CTile, ITimeSystem), main.h.
// Build settings: none.

#pragma once

#include <array>
#include <memory>

#include <tessarix.h>

#include "main.h"

enum BombState { TICKING = 0, EXPLODING = 1, RESTORE = 2 };

// Flame directions, the index into a bomb's flame table.
enum BombDirection { BOMB_UP = 0, BOMB_DOWN = 1, BOMB_RIGHT = 2, BOMB_LEFT = 3 };
constexpr int kBombDirections = 4;
constexpr int kFlameEntries = 12;           // entry 0 of BOMB_UP is the centre
constexpr int kBreakingBricks = 4;          // at most one per flame arm
constexpr int kLargestFireRange = kFlameEntries - 1;

class Bomb {
 public:
  // One flame cell; an entry whose posX is 0 is empty.
  struct TildeExplosion {
    int posX = 0;
    int posY = 0;
    int tile = 0;
  };

  // A ticking bomb on the cell at pixel (x, y) with that index.
  Bomb(int x, int y, int fireRange, int idTile);
  ~Bomb();
  Bomb(const Bomb&) = delete;
  Bomb& operator=(const Bomb&) = delete;

  bool CheckTime();
  void ExplodeNow();
  void ToRestore();
  void Draw();
  void DrawExplosion();

  // Starts a breaking-brick animation at (x, y) in the first idle slot, if any.
  void BreakWall(int x, int y);

  TildeExplosion& Entry(int direction, int k) { return explosionToDraw[size_t(direction)][size_t(k)]; }
  const TildeExplosion& Entry(int direction, int k) const {
    return explosionToDraw[size_t(direction)][size_t(k)];
  }
  int GetX() const { return x; }
  int GetY() const { return y; }
  int GetFireRange() const { return fireRange; }
  BombState GetState() const { return state; }
  int GetIdTile() const { return idTile; }

 private:
  std::unique_ptr<Tessarix_CSprite> spr;
  int x, y;
  int idTile;
  int fireRange;
  float initTime;
  BombState state = TICKING;
  SDL_Rect explosionBox;
  std::unique_ptr<Tessarix_CTile> explosion;
  std::array<std::array<TildeExplosion, kFlameEntries>, kBombDirections> explosionToDraw{};
  std::array<std::unique_ptr<Tessarix_CSprite>, kBreakingBricks> breakWall;
};
