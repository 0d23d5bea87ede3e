// button_images.cpp - test helpers for the button suites.

#include "button_images.h"

#include <string>

#include "surfaces.h"

namespace tsx::test {

namespace {

// Drawing takes 94 glyph cells, and the loop below places one more mark after the last cell to
// close it.
constexpr int kGlyphs = 94;
constexpr int kMarkWidth = 2;

// Saves one solid tile of that size and colour as a "TILB" block.
bool SaveTile(const char* package, const std::string& name, int width, int height, const Rgb& color) {
  Surface image(NewSurface(width, height));
  SDL_FillRect(image, nullptr, SDL_MapRGB(image->format, color.r, color.g, color.b));
  Tessarix_CTile tile;
  // Save runs only when Create returned 1; a failed Create leaves the package untouched.
  return tile.Create(image, name.c_str()) == 1 && tile.Save(package, "TILB") == 1;
}

}  // namespace

bool SaveButtonImages(const char* package, const char* name, const ImageSizes& sizes) {
  const std::string base = name;
  // A pressed size of zero falls back to the normal size, so a plain button gets four images of
  // one size.
  const int pressedWidth = sizes.pressedWidth ? sizes.pressedWidth : sizes.width;
  const int pressedHeight = sizes.pressedHeight ? sizes.pressedHeight : sizes.height;
  bool saved = SaveTile(package, base + "_n", sizes.width, sizes.height, kNormalColor);
  // The call comes before `&& saved`, so every tile is still attempted after an earlier failure.
  // The result is true only when all of them succeed.
  saved = SaveTile(package, base + "_p", pressedWidth, pressedHeight, kPressedColor) && saved;
  saved = SaveTile(package, base + "_o", sizes.width, sizes.height, kOffColor) && saved;
  if (sizes.selected) saved = SaveTile(package, base + "_s", sizes.width, sizes.height, kSelectedColor) && saved;
  return saved;
}

IButtonNew Definition(Uint8 type, int x, int y) {
  IButtonNew def{};
  def.type = type;
  def.posx = static_cast<Uint16>(x);
  def.posy = static_cast<Uint16>(y);
  return def;
}

// This reads Tessarix.screen, so the screen must already be set up.
Uint32 ScreenColor(const Rgb& color) { return SDL_MapRGB(Tessarix.screen->format, color.r, color.g, color.b); }

SDL_Surface* FixedFontBitmap() {
  // Each glyph cell is a 2-pixel mark followed by 4 pixels of ink, and a final mark closes the
  // row: 2 + 94 * (4 + 2) = 566 pixels.
  const int width = kMarkWidth + kGlyphs * (kFixedGlyphWidth + kMarkWidth);
  // Row 0 holds only the magenta marks and rows 1 to 8 hold the ink, hence the extra row.
  SDL_Surface* bitmap = NewSurface(width, kFixedGlyphHeight + 1);
  SDL_FillRect(bitmap, nullptr, 0);
  const Uint32 magenta = SDL_MapRGB(bitmap->format, 255, 0, 255);
  const Uint32 white = SDL_MapRGB(bitmap->format, 255, 255, 255);
  for (int g = 0; g <= kGlyphs; ++g) {
    const int x = g * (kFixedGlyphWidth + kMarkWidth);
    SDL_Rect mark = {static_cast<Sint16>(x), 0, kMarkWidth, 1};
    SDL_FillRect(bitmap, &mark, magenta);
    // On the last pass only the closing mark is drawn; there is no 95th glyph.
    if (g == kGlyphs) break;
    SDL_Rect ink = {static_cast<Sint16>(x + kMarkWidth), 1, kFixedGlyphWidth, kFixedGlyphHeight};
    SDL_FillRect(bitmap, &ink, white);
  }
  return bitmap;
}

}  // namespace tsx::test
