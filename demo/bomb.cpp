// bomb.cpp - one bomb: fuse timing, its drawing while ticking and while exploding.
//
// Depends on: tessarix.h (Tessarix_CSprite, Tessarix_CTile, ITimeSystem, the engine's screen), main.h.
// Build settings: none.

#include "bomb.h"

#include <algorithm>

// ---- Types and constants -------------------------------------------------

namespace {

constexpr char kBombSprite[] = "bomba";
constexpr char kFlameTiles[] = "fuego2";
constexpr char kBrokenBrickSprite[] = "ladrillo 2";
constexpr char kSpriteBlockType[] = "SPR";
constexpr char kTileBlockType[] = "TILE";
constexpr int kBombAnimation = 0x8000;

// ---- Internal helpers ----------------------------------------------------

// A sprite placed at (x, y) that the game redraws every frame itself.
std::unique_ptr<Tessarix_CSprite> PlacedSprite(int x, int y) {
  auto sprite = std::make_unique<Tessarix_CSprite>();
  sprite->SetPosition(x, y);
  sprite->AutoRestore(0);
  sprite->SelectAnim(kBombAnimation);
  return sprite;
}

// Seconds on the game clock.
float Now() { return ITimeSystem->GetSeconds(); }

}  // namespace

// ---- Public interface ----------------------------------------------------

// A ticking bomb on the cell at (x, y); loads its sprite and flame tiles from the package.
Bomb::Bomb(int x, int y, int fireRange, int idTile)
    : spr(std::make_unique<Tessarix_CSprite>()),
      x(x),
      y(y),
      idTile(idTile),
      fireRange(std::clamp(fireRange, 1, kLargestFireRange)),
      initTime(Now()),
      explosion(std::make_unique<Tessarix_CTile>()) {
  explosionBox = {static_cast<Sint16>(x), static_cast<Sint16>(y), TILE_WIDTH, TILE_HEIGHT};
  spr->Load(kPackageFile, kBombSprite, kSpriteBlockType);
  spr->SetPosition(x, y);
  spr->AutoRestore(0);
  spr->SelectAnim(kBombAnimation);
  explosion->Load(kPackageFile, kFlameTiles, kTileBlockType);
  for (auto& brick : breakWall) brick = PlacedSprite(0, 0);
}

// Deletes the sprite, the flame tiles and the breaking-brick sprites.
Bomb::~Bomb() = default;

// True when the fuse has burnt down (ticking) or the flames are over (exploding).
bool Bomb::CheckTime() {
  switch (state) {
    case TICKING: return Now() - initTime >= BOMB_TIME;
    case EXPLODING: return Now() - initTime >= ANIM_TIME;
    default: return false;
  }
}

// Starts the explosion now.
void Bomb::ExplodeNow() {
  initTime = Now();
  state = EXPLODING;
}

// Marks the explosion as over; the bomb is removed next.
void Bomb::ToRestore() { state = RESTORE; }

// Draws the ticking bomb or its explosion on the screen.
void Bomb::Draw() {
  if (state == TICKING) spr->Draw(nullptr);
  else if (state == EXPLODING) DrawExplosion();
}

// Draws every flame cell and the bricks breaking.
void Bomb::DrawExplosion() {
  for (const auto& arm : explosionToDraw) {
    for (const TildeExplosion& flame : arm) {
      if (flame.posX == 0) continue;
      explosion->SetPosition(flame.posX, flame.posY);
      explosion->Draw(Tessarix.screen, flame.tile);
    }
  }
  for (auto& brick : breakWall)
    if (brick->GetPosX() != 0) brick->Draw(nullptr);
}

// Starts a breaking-brick animation at (x, y) in the first idle slot, if any.
void Bomb::BreakWall(int brickX, int brickY) {
  for (auto& brick : breakWall) {
    if (brick->GetPosX() != 0) continue;
    brick->Load(kPackageFile, kBrokenBrickSprite, kSpriteBlockType);
    brick->AutoRestore(0);
    brick->SetPosition(brickX, brickY);
    return;
  }
}
