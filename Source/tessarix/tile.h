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

/// @file
/// Tiles and tile sets: `Tessarix_CTile`.

struct scInternalTile;

/// A positioned image drawn whole, or, once declared a tile set, as one square tile of a
/// grid picked by number (1 is the top-left tile, numbered row by row). Counts itself in
/// Tessarix.iNTiles. Keeps its own copy of the image in the display format (8-bit images
/// are refused). A game creates tiles itself and deletes them before Tessarix.Quit. Main
/// thread only. Operations on an empty tile (nothing created or loaded) do nothing and
/// return their failure value.
class Tessarix_CTile {
 public:
  /// An empty tile.
  Tessarix_CTile();
  /// Frees the tile's image.
  ~Tessarix_CTile();
  /// Not copyable: a tile owns its image.
  Tessarix_CTile(const Tessarix_CTile&) = delete;
  /// Not copyable: a tile owns its image.
  Tessarix_CTile& operator=(const Tessarix_CTile&) = delete;

  /// Makes the tile from a copy of @p surface (the caller keeps its surface), named @p name.
  /// 1 created; 0 for a null argument, an 8-bit surface, or a tile that holds an image already.
  int Create(SDL_Surface* surface, const char* name);
  /// Makes the tile from a BMP file. 1 created; 0 for a null argument, a file that cannot be
  /// read, or a tile that holds an image already.
  int Create(const char* file, const char* name);

  /// Loads the block of that name and type ("TILE", "TILB", ...) with its position, alpha,
  /// colour key and tile-set size. 1 loaded; 0 for a null argument, a tile that holds an
  /// image already, or a package or block that cannot be read.
  int Load(const char* package, const char* name, const char* type);
  /// Stores the tile under its name as a block of @p type, creating the package when it
  /// does not exist. 1 saved; 0 for an empty tile, a package that cannot be written, or a
  /// block of that name and type that exists already (it is not replaced).
  int Save(const char* package, const char* type);

  /// The tile's image, still the tile's (do not free it); null when empty.
  SDL_Surface* GetSurface();
  /// The tile's name, owned by the tile; null when empty.
  const char* GetName();
  /// Width of the whole image in pixels; 0 when empty.
  int GetSizeX();
  /// Height of the whole image in pixels; 0 when empty.
  int GetSizeY();
  /// X position the tile is drawn at; 0 when empty.
  int GetPosX();
  /// Y position the tile is drawn at; 0 when empty.
  int GetPosY();
  /// The size of one tile of a tile set, 0 when the tile is no tile set.
  int GetOffset();

  /// Sets where Draw puts the tile's top-left corner.
  void SetPosition(int x, int y);
  /// Sets the colour key to that colour (always turned on, even for black); ignored by
  /// images with alpha per pixel.
  void SetColorKey(char red, char green, char blue);
  /// Sets the colour key as a pixel value of the tile's format; 0 turns it off. Ignored by
  /// images with alpha per pixel.
  void SetColorKey(int key);
  /// Sets the per-surface alpha, 0 (clear) to 255 (opaque); ignored by images with alpha per pixel.
  void SetAlpha(int alpha);
  /// With @p enable non-zero, cuts the image into square tiles of @p size pixels: 1 when
  /// width and height are multiples of it, else 0 and nothing changes. With @p enable 0
  /// the image is drawn whole again (returns 0).
  int SetTileSet(int enable, int size);

  /// Draws the tile at its position onto @p destination (null: the screen), keeping the
  /// software cursor intact; @p number (from 1) picks the tile of a tile set and is ignored
  /// otherwise. 1 drawn (a failed blit is not reported); 0 for an empty tile or a number
  /// outside the set.
  int Draw(SDL_Surface* destination, int number);
  /// Logs the tile's size, memory, depth, alpha, colour key and tile set at level 2.
  void Info();

  /// The tile's private record; not for games.
  scInternalTile* IInternal;
};


#endif  // TESSARIX_TILE_H
