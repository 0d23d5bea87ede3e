// button_images.h - test helpers for the button suites: button images saved as "TILB"
// tiles, definitions, and a fixed-width font.

#pragma once

#include <SDL/SDL.h>

#include "tessarix.h"

namespace tsx::test {

// Colours of the test button images, one per image.
struct Rgb {
  Uint8 r, g, b;
};
inline constexpr Rgb kNormalColor = {200, 40, 40};
inline constexpr Rgb kPressedColor = {40, 200, 40};
inline constexpr Rgb kOffColor = {120, 120, 120};
inline constexpr Rgb kSelectedColor = {40, 40, 200};

// Sizes of the images of a test button; the pressed image (a slider's knob) may differ.
struct ImageSizes {
  int width = 60, height = 20;
  int pressedWidth = 0, pressedHeight = 0;  // 0: as the others
  bool selected = false;                    // also the "_s" image
};

// Saves solid-colour "_n", "_p", "_o" (and "_s") tiles of a button into the package
// (created when missing); true when every one was added.
bool SaveButtonImages(const char* package, const char* name, const ImageSizes& sizes = {});

// A definition of that type; the other fields zero.
IButtonNew Definition(Uint8 type, int x = 0, int y = 0);

// The screen's pixel value for a colour.
Uint32 ScreenColor(const Rgb& color);

// A font bitmap of 94 white glyphs, each 4 pixels wide and 8 high, between 2-pixel marks on
// a black background: every character, space included, advances 5 pixels.
SDL_Surface* FixedFontBitmap();
inline constexpr int kFixedAdvance = 5;
inline constexpr int kFixedGlyphWidth = 4;
inline constexpr int kFixedGlyphHeight = 8;

}  // namespace tsx::test
