// tile.h - the private record behind Tessarix_CTile.

#pragma once

#include <SDL/SDL.h>
#include "display_format.h"
#include "surface_recovery.h"

struct scInternalTile {
  static constexpr int kNameSize = 32;

  int x = 0, y = 0;                       // where Draw puts the top-left corner
  tsx::display::SurfacePtr surface;       // the tile's own copy of its image
  int width = 0, height = 0;              // size of the whole image
  int alpha = tsx::display::kOpaque;      // last per-surface alpha set or loaded
  int colorKey = 0;                       // last colour key set or loaded; 0 = none
  bool created = false;                   // the tile holds an image
  char name[kNameSize] = {};              // block name used by Save
  bool perPixelAlpha = false;             // alpha channel: no per-surface alpha nor colour key
  tsx::recovery::PixelBackup pixelBackup; // kept while surfaces may be lost
  bool tileSet = false;
  int tilesAcross = 0, tilesDown = 0;
  int tileCount = 0;
  int tileSize = 0;                       // side of one square tile
};
