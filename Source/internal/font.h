// font.h - the private record behind Tessarix_CFont.

#pragma once

#include <array>

#include <SDL/SDL.h>
#include "display_format.h"
#include "surface_recovery.h"

struct scInternalFont {
  static constexpr int kNameSize = 32;
  static constexpr int kGlyphCount = 94;  // '!' to '~'
  static constexpr int kMarkRuns = 95;    // one before, between and after the glyphs
  static constexpr int kTableSize = 96;   // mark centres plus the image width

  int alpha = tsx::display::kOpaque;
  int glyphHeight = 0;                        // image height minus the mark row
  tsx::display::SurfacePtr surface;           // the font's own copy of the bitmap
  std::array<int, kTableSize> markCentres{};  // entry 95 holds the image width
  std::array<int, kTableSize> advances{};     // entry g: advance of character 33 + g
  int characterLimit = 0;                     // 128 once made
  int spaceWidth = 0;
  int cursorOffset = 0;                       // from the left of the '|' cell to its bar, plus 1
  int colorKey = 0;                           // background pixel value
  bool created = false;
  bool perPixelAlpha = false;
  char name[kNameSize] = "Created on execution time";
  tsx::recovery::PixelBackup pixelBackup;     // kept while surfaces may be lost
};
