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

struct scInternalFont;

// A proportional bitmap font of the 94 printable characters '!' to '~', made from one
// image whose top row marks the glyph boundaries. Counts itself in Tessarix.iNFonts.
class Tessarix_CFont {
 public:
  // Result of Create when the font was made.
  static constexpr Uint8 kCreated = 96;
  // Result of Create and Test for a bitmap that cannot be used at all.
  static constexpr Uint8 kUnusable = 255;

  Tessarix_CFont();
  ~Tessarix_CFont();
  Tessarix_CFont(const Tessarix_CFont&) = delete;
  Tessarix_CFont& operator=(const Tessarix_CFont&) = delete;

  // 96 when the font was made, else a code telling what was wrong with the bitmap.
  Uint8 Create(SDL_Surface* surface);
  Uint8 Create(const char* file);
  // 0 when an unmarked bitmap can be marked; else writes "FontWithErrors.bmp".
  Uint8 Test(SDL_Surface* surface);
  Uint8 Test(const char* file);

  int Load(const char* package, const char* name);
  int Save(const char* package, const char* name);

  void PutString(SDL_Surface* destination, int x, int y, const char* text, SDL_Rect* clip = nullptr);
  void PutStringWithCursor(SDL_Surface* destination, int x, int y, const char* text, int index, SDL_Rect* clip,
                           Uint8 show);
  void PutStringXCenter(SDL_Surface* destination, int y, const char* text, SDL_Rect* clip = nullptr);
  void PutStringYCenter(SDL_Surface* destination, int x, const char* text, SDL_Rect* clip = nullptr);

  int StringWidth(const char* text);
  // The character index where a text cursor stands for a click at that pixel offset.
  int SetCursorAt(const char* text, int offset);

  void SetAlpha(int alpha);
  int GetAlpha();
  SDL_Surface* GetSurface();
  void Info();

  scInternalFont* IInternal;
};


#endif  // TESSARIX_FONT_H
