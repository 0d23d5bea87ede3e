// tessarix/tile.h - tiles and tile sets.
//
// Tessarix_CTile floor;
// floor.Load("graficos.dpf", "suelo", "TILE");
// floor.SetTileSet(1, 32);                   // 32 x 32 tiles, numbered from 1
// floor.SetPosition(x, y);
// floor.Draw(nullptr, 3);                    // the third tile, onto the screen

#ifndef TESSARIX_TILE_H
#define TESSARIX_TILE_H

#include <SDL/SDL.h>

struct scInternalTile;

// A positioned image drawn whole, or, once declared a tile set, as one square tile of a
// grid picked by number (1 is the top-left tile, numbered row by row). Counts itself in
// Tessarix.iNTiles. Keeps its own copy of the image in the display format.
class Tessarix_CTile {
 public:
  Tessarix_CTile();
  ~Tessarix_CTile();
  Tessarix_CTile(const Tessarix_CTile&) = delete;
  Tessarix_CTile& operator=(const Tessarix_CTile&) = delete;

  // Creation: from a copy of a surface (the caller keeps its surface) or from a BMP file.
  int Create(SDL_Surface* surface, const char* name);
  int Create(const char* file, const char* name);

  // Package blocks of a type the caller chooses ("TILE", "TILB", ...).
  int Load(const char* package, const char* name, const char* type);
  int Save(const char* package, const char* type);

  SDL_Surface* GetSurface();
  const char* GetName();
  int GetSizeX();
  int GetSizeY();
  int GetPosX();
  int GetPosY();
  int GetOffset();

  void SetPosition(int x, int y);
  void SetColorKey(char red, char green, char blue);
  void SetColorKey(int key);
  void SetAlpha(int alpha);
  int SetTileSet(int enable, int size);

  // Draws onto destination (null: the screen); number picks the tile of a tile set.
  int Draw(SDL_Surface* destination, int number);
  void Info();

  scInternalTile* IInternal;
};


#endif  // TESSARIX_TILE_H
