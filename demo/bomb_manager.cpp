// bomb_manager.cpp - all bombs: fuses, chained explosions, flames and breaking bricks.
//
// Depends on: bomb, map, tessarix.h (Tessarix_CSprite, Tessarix_CTile), main.h.
// Build settings: none.

#include "bomb_manager.h"

#include "map.h"

// ---- Types and constants -------------------------------------------------

namespace {

// How one flame arm runs: direction, step in pixels, middle and end pieces.
struct Arm {
  int direction, dx, dy, middle, end;
};
constexpr Arm kArms[] = {
    {BOMB_UP, 0, -TILE_HEIGHT, FIRE_COL, FIRE_UP},
    {BOMB_DOWN, 0, TILE_HEIGHT, FIRE_COL, FIRE_DOWN},
    {BOMB_RIGHT, TILE_WIDTH, 0, FIRE_ROW, FIRE_RIGHT},
    {BOMB_LEFT, -TILE_WIDTH, 0, FIRE_ROW, FIRE_LEFT},
};

// ---- Internal helpers ----------------------------------------------------

// The cell index of a flame entry.
int IndexOf(const Bomb::TildeExplosion& flame) { return Map::IndexAt(flame.posX, flame.posY); }

// Calls visit(entry) for every non-empty flame entry of a bomb.
template <typename Visit>
void ForEachFlame(const Bomb& bomb, Visit visit) {
  for (int direction = 0; direction < kBombDirections; ++direction)
    for (int k = 0; k < kFlameEntries; ++k)
      if (bomb.Entry(direction, k).posX != 0) visit(bomb.Entry(direction, k));
}

// True when a picture block of that kind loads from the package.
template <typename Picture, typename... Names>
bool Loads(const char* package, Names... names) {
  Picture picture;
  return picture.Load(package, names...) != 0;
}

}  // namespace

// ---- Internal helpers (members) -------------------------------------------

// True when another bomb's flames still cover that cell.
bool BombManager::IsStillBurning(int index, int exceptSlot) const {
  for (int slot = 0; slot < TOTAL_BOMS; ++slot) {
    const Bomb* bomb = bombs[size_t(slot)].get();
    if (!bomb || slot == exceptSlot || bomb->GetState() != EXPLODING) continue;
    bool covered = false;
    ForEachFlame(*bomb, [&](const Bomb::TildeExplosion& flame) { covered = covered || IndexOf(flame) == index; });
    if (covered) return true;
  }
  return false;
}

// Puts out the finished bomb's flames (where no other explosion burns) and frees its slot.
void BombManager::EndExplosion(Map* map, int slot) {
  ForEachFlame(*bombs[size_t(slot)], [&](const Bomb::TildeExplosion& flame) {
    const int index = IndexOf(flame);
    Tile* cell = map->GetTile(index);
    if (cell && !IsStillBurning(index, slot)) cell->ChangeName(TILE_SUELO);
  });
  bombs[size_t(slot)].reset();
}

// ---- Public interface ----------------------------------------------------

// All 48 slots free.
BombManager::BombManager() = default;

// Deletes every bomb.
BombManager::~BombManager() = default;

// Once per logic frame: fuses, flames running out and finished bombs, slot by slot.
void BombManager::Update(Map* map) {
  for (int slot = 0; slot < TOTAL_BOMS; ++slot) {
    Bomb* bomb = bombs[size_t(slot)].get();
    if (!bomb) continue;
    switch (bomb->GetState()) {
      case TICKING:
        if (bomb->CheckTime()) ExplodeBomb(map, slot);
        break;
      case EXPLODING:
        if (bomb->CheckTime()) {
          if (Tile* cell = map->GetTile(bomb->GetIdTile())) cell->ChangeType(TILETYPE_FLOOR, nullptr);
          bomb->ToRestore();
        }
        break;
      case RESTORE: EndExplosion(map, slot); break;
    }
  }
}

// Sets the bomb in that slot off now.
void BombManager::ExplodeBomb(Map* map, int slot) {
  bombs[size_t(slot)]->ExplodeNow();
  SetExplosion(map, slot);
}

// Runs the four flame arms, then lights the centre.
void BombManager::SetExplosion(Map* map, int slot) {
  for (const Arm& arm : kArms) ExpandExplosion(map, slot, arm.direction, arm.middle, arm.end);
  Bomb& bomb = *bombs[size_t(slot)];
  bomb.Entry(BOMB_UP, 0) = {bomb.GetX(), bomb.GetY(), FIRE_CENTER};
  // The centre burns like the arms: a player standing on the bomb dies too.
  if (Tile* centre = map->GetTile(bomb.GetIdTile())) centre->ChangeName(TILE_FUEGO);
}

// Runs one flame arm cell by cell until its range ends or a wall stops it.
void BombManager::ExpandExplosion(Map* map, int slot, int direction, int middle, int end) {
  const Arm& arm = kArms[direction];
  const Bomb& source = *bombs[size_t(slot)];
  const int range = source.GetFireRange();
  for (int k = 1; k <= range; ++k) {
    const int cellX = source.GetX() + arm.dx * k;
    const int cellY = source.GetY() + arm.dy * k;
    if (CheckWall(cellX, cellY, map, slot)) return;
    bombs[size_t(slot)]->Entry(direction, k) = {cellX, cellY, k == range ? end : middle};
    if (Tile* cell = map->GetTile(Map::IndexAt(cellX, cellY))) cell->ChangeName(TILE_FUEGO);
  }
}

// True when a flame stops before the cell at (x, y); sets off bombs there and breaks bricks.
bool BombManager::CheckWall(int x, int y, Map* map, int slot) {
  const int index = Map::IndexAt(x, y);
  Tile* cell = map->GetTile(index);
  if (!cell) return true;
  if (cell->GetType() == TILETYPE_BOMB) {
    for (int other = 0; other < TOTAL_BOMS; ++other) {
      Bomb* bomb = bombs[size_t(other)].get();
      if (bomb && bomb->GetIdTile() == index && bomb->GetState() != EXPLODING) ExplodeBomb(map, other);
    }
  }
  if (cell->GetType() != TILETYPE_WALL) return false;
  if (cell->GetName() == TILE_LADRILLO) {
    map->ChangeTileType(index, 0);
    bombs[size_t(slot)]->BreakWall(x, y);
  }
  return true;
}

// Draws every bomb in slot order.
void BombManager::Draw() {
  for (auto& bomb : bombs)
    if (bomb) bomb->Draw();
}

// The first free slot of player p among its first `count` slots, or -1.
int BombManager::GetFreeBomb(int p, int count) const {
  const int first = p * MAX_BOMBS;
  const int last = first + std::min(count, MAX_BOMBS);
  if (first < 0 || last > TOTAL_BOMS) return -1;
  for (int slot = first; slot < last; ++slot)
    if (!bombs[size_t(slot)]) return slot;
  return -1;
}

// Puts a new bomb into a free slot.
void BombManager::PutBomb(int slot, std::unique_ptr<Bomb> bomb) {
  if (slot < 0 || slot >= TOTAL_BOMS || bombs[size_t(slot)]) return;
  bombs[size_t(slot)] = std::move(bomb);
}

// The bomb in that slot; null when the slot is free.
Bomb* BombManager::GetBomb(int slot) const {
  return slot >= 0 && slot < TOTAL_BOMS ? bombs[size_t(slot)].get() : nullptr;
}

// Loads "bomba", "ladrillo 2" and "fuego2" once; false with a message when one is missing.
bool BombManager::CheckResources(const char* package, std::string* error) {
  const char* missing = !Loads<Tessarix_CSprite>(package, "bomba", "SPR")        ? "sprite 'bomba'"
                        : !Loads<Tessarix_CSprite>(package, "ladrillo 2", "SPR") ? "sprite 'ladrillo 2'"
                        : !Loads<Tessarix_CTile>(package, "fuego2", "TILE")      ? "tile set 'fuego2'"
                                                                                 : nullptr;
  if (missing && error) *error = std::string(missing) + " could not be loaded from package '" + package + "'";
  return missing == nullptr;
}
