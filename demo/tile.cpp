// tile.cpp - one maze cell: its rectangle, behaviour, identity and picture.
//
// Depends on: tessarix.h (Tessarix_CTile, the engine's screen), main.h.
// Build settings: none.

#include "tile.h"

#include "main.h"

// ---- Internal helpers ----------------------------------------------------

namespace {

// The picture's size along one axis, or the cell size when there is no picture yet.
Uint16 SizeOr(int pictureSize, int cellSize) { return static_cast<Uint16>(pictureSize > 0 ? pictureSize : cellSize); }

}  // namespace

// ---- Public interface ----------------------------------------------------

// Makes a cell at (x, y) whose box takes the size of its picture.
Tile::Tile(int x, int y, int name, int type, Tessarix_CTile* picture) : type(type), name(name), image(picture) {
  box.x = static_cast<Sint16>(x);
  box.y = static_cast<Sint16>(y);
  box.w = SizeOr(picture ? picture->GetSizeX() : 0, TILE_WIDTH);
  box.h = SizeOr(picture ? picture->GetSizeY() : 0, TILE_HEIGHT);
}

// Changes what the cell does to movement, and its picture when one is given.
void Tile::ChangeType(int newType, Tessarix_CTile* picture) {
  type = newType;
  if (picture) image = picture;
}

// Changes what the cell is.
void Tile::ChangeName(int newName) { name = newName; }

// Draws the cell's picture at its place on the screen.
void Tile::Draw() {
  if (!image) return;
  image->SetPosition(box.x, box.y);
  image->Draw(Tessarix.screen, 1);
}
