// sprite_sheets.h - sprite sheets built in memory for the sprite suites and benchmarks.

#pragma once

#include <string>
#include <vector>

#include "surfaces.h"
#include "tessarix.h"

namespace tsx::test {

// The key colour of the sheets (magenta) and the inset of a cell's solid square.
inline constexpr Uint8 kKeyRed = 255, kKeyGreen = 0, kKeyBlue = 255;
inline constexpr int kCellInset = 2;

// A 32-bit RGB sheet (no alpha channel) of cells of that size. `layout` has one text per
// row, one character per column: '#' a cell with a solid square of CellColour(row, column)
// inset on a key-coloured ground, '.' a flat key-coloured (empty) cell. Caller frees it.
SDL_Surface* MakeSheet(int cellWidth, int cellHeight, const std::vector<std::string>& layout);

// The colour of the solid square of a cell, as red, green, blue packed 0xRRGGBB.
Uint32 CellColour(int row, int column);

}  // namespace tsx::test
