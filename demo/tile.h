// tile.h - one maze cell: its rectangle, what it does to movement, what it is, its picture.
//
// Depends on: tessarix.h (Tessarix_CTile), main.h.
// Build settings: none.

#pragma once

#include <tessarix.h>

// One cell of the maze. The picture is shared with the map and not owned.
class Tile {
 public:
  Tile(int x, int y, int name, int type, Tessarix_CTile* picture);

  void ChangeType(int type, Tessarix_CTile* picture);
  void ChangeName(int name);
  void Draw();

  int GetType() const { return type; }
  int GetName() const { return name; }
  SDL_Rect& GetBox() { return box; }
  const SDL_Rect& GetBox() const { return box; }
  Tessarix_CTile* GetPicture() const { return image; }

 private:
  SDL_Rect box;
  int type;
  int name;
  Tessarix_CTile* image;
};
