// tessarix/font.h - proportional bitmap fonts made from marked bitmaps.
//
// Tessarix_CFont font;
// font.Load("graficos.dpf", "InfoFont");
// font.PutString(nullptr, 10, 10, "Score 100");
// font.PutStringXCenter(nullptr, 200, "GAME OVER");
// int width = font.StringWidth("Score 100");

#ifndef TESSARIX_FONT_H
#define TESSARIX_FONT_H

#include <SDL/SDL.h>

/// @file
/// Proportional bitmap fonts: `Tessarix_CFont`.

struct scInternalFont;

/// A proportional bitmap font of the 94 printable characters '!' to '~', made from one
/// image that holds them side by side in code order, whose top row marks the glyph
/// boundaries in magenta (255, 0, 255); an unmarked image gets its marks from the empty
/// columns between glyphs. A space is as wide as 'a'. Other characters are skipped. Counts
/// itself in Tessarix.iNFonts; a game creates fonts itself and deletes them before
/// Tessarix.Quit. Main thread only. Operations on an empty font do nothing.
class Tessarix_CFont {
 public:
  /// Result of Create when the font was made.
  static constexpr Uint8 kCreated = 96;
  /// Result of Create and Test for a bitmap that cannot be used at all.
  static constexpr Uint8 kUnusable = 255;

  /// An empty font.
  Tessarix_CFont();
  /// Frees the font's image.
  ~Tessarix_CFont();
  /// Not copyable: a font owns its image.
  Tessarix_CFont(const Tessarix_CFont&) = delete;
  /// Not copyable: a font owns its image.
  Tessarix_CFont& operator=(const Tessarix_CFont&) = delete;

  /// Makes the font from a copy of @p surface (the caller keeps it). #kCreated (96) when the
  /// font was made; #kUnusable (255) for a font that exists already, a null or 8-bit
  /// surface, or an unmarked image without empty columns; otherwise the number of marks
  /// found (not 95), or for an unmarked image half the changes between empty and inked
  /// columns (not 94).
  Uint8 Create(SDL_Surface* surface);
  /// Makes the font from a BMP file; results as for the surface, 255 for a null path or a
  /// file that cannot be read.
  Uint8 Create(const char* file);
  /// Checks that an unmarked image can be marked: 0 when it can; else 255 (null or 8-bit
  /// surface, no empty column) or half the changes counted, and the marked copy is written to
  /// "FontWithErrors.bmp" in the working directory to show where glyphs touch.
  Uint8 Test(SDL_Surface* surface);
  /// Test on a BMP file; 255 when it cannot be read.
  Uint8 Test(const char* file);

  /// Loads the "FONT" block of that name. 1 loaded; 0 for a font that exists already or a
  /// package or block that cannot be read or made into a font.
  int Load(const char* package, const char* name);
  /// Stores the font as the "FONT" block @p name, creating the package when it does not
  /// exist. 1 saved; 0 for an empty font, a null argument, a package that cannot be written
  /// or a block of that name that exists already (it is not replaced).
  int Save(const char* package, const char* name);

  /// Draws @p text with its top-left corner at (x, y) on @p destination, cut to @p clip when
  /// given, keeping the software cursor intact. Nothing for a null destination or text.
  void PutString(SDL_Surface* destination, int x, int y, const char* text, SDL_Rect* clip = nullptr);
  /// Draws @p text as PutString and, when @p show is non-zero, a text cursor ('|') before
  /// character @p index (0 = before the first). Blinking is the caller's: alternate @p show.
  void PutStringWithCursor(SDL_Surface* destination, int x, int y, const char* text, int index, SDL_Rect* clip,
                           Uint8 show);
  /// Draws @p text centred across @p destination at height @p y.
  void PutStringXCenter(SDL_Surface* destination, int y, const char* text, SDL_Rect* clip = nullptr);
  /// Draws @p text centred down @p destination at column @p x.
  void PutStringYCenter(SDL_Surface* destination, int x, const char* text, SDL_Rect* clip = nullptr);

  /// Width of @p text in pixels (its first 255 characters); 0 for an empty font or a null text.
  int StringWidth(const char* text);
  /// The character index where a text cursor stands for a click @p offset pixels from the
  /// text's left edge: the text length past its end, 0 for an offset of 0 or less.
  int SetCursorAt(const char* text, int offset);

  /// Sets the per-surface alpha, 0 (clear) to 255 (opaque); ignored by images with alpha per pixel.
  void SetAlpha(int alpha);
  /// The alpha set or loaded; 0 for an empty font.
  int GetAlpha();
  /// The font's image (mark row included), still the font's; null when empty.
  SDL_Surface* GetSurface();
  /// Logs the font's size, depth, alpha and glyph table at level 2.
  void Info();

  /// The font's private record; not for games.
  scInternalFont* IInternal;
};


#endif  // TESSARIX_FONT_H
