// sprite_sheets.cpp - sprite sheets built in memory for the sprite suites and benchmarks.

#include "sprite_sheets.h"

namespace tsx::test {

namespace {
constexpr int kColourStep = 15;
constexpr int kColourBase = 5;
constexpr Uint8 kBlue = 100;
}  // namespace

Uint32 CellColour(int row, int column) {
  // Red grows with the column and green with the row, while blue stays 100. Row 1, column 2 gives
  // 0x231464. Past column 16 the value wraps: 5 + 15 * 17 = 260 becomes 4.
  const Uint32 red = static_cast<Uint32>(kColourBase + kColourStep * column) & 0xFF;
  const Uint32 green = static_cast<Uint32>(kColourBase + kColourStep * row) & 0xFF;
  return (red << 16) | (green << 8) | kBlue;
}

SDL_Surface* MakeSheet(int cellWidth, int cellHeight, const std::vector<std::string>& layout) {
  const int rows = static_cast<int>(layout.size());
  // The column count comes from the first row, so every row must be at least that long; an empty
  // layout gives a 0 by 0 surface.
  const int columns = rows ? static_cast<int>(layout[0].size()) : 0;
  SDL_Surface* sheet = SDL_CreateRGBSurface(SDL_SWSURFACE, columns * cellWidth, rows * cellHeight, 32,
                                            0xFF0000, 0x00FF00, 0x0000FF, 0);
  // The whole sheet is key-coloured first, so '.' and any character other than '#' stay empty.
  SDL_FillRect(sheet, nullptr, SDL_MapRGB(sheet->format, kKeyRed, kKeyGreen, kKeyBlue));
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      if (layout[row][column] != '#') continue;
      const Uint32 colour = CellColour(row, column);
      // The square is inset 2 pixels on each side: a 10 by 10 cell in column 1 gets a 6 by 6
      // square at x 12.
      SDL_Rect square = {static_cast<Sint16>(column * cellWidth + kCellInset),
                         static_cast<Sint16>(row * cellHeight + kCellInset),
                         static_cast<Uint16>(cellWidth - 2 * kCellInset),
                         static_cast<Uint16>(cellHeight - 2 * kCellInset)};
      // CellColour's 0xRRGGBB value is unpacked into components again so that SDL_MapRGB fits it
      // to the sheet's format.
      SDL_FillRect(sheet, &square,
                   SDL_MapRGB(sheet->format, colour >> 16, (colour >> 8) & 0xFF, colour & 0xFF));
    }
  }
  return sheet;
}

}  // namespace tsx::test
