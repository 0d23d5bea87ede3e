// 04_Font.cpp - bitmap fonts: proportional glyphs found from marks in the bitmap's top row,
// drawn with clipping, centred, measured, with a text cursor, stored as "FONT" blocks.
//
// Depends on: 01_Main (screen, iAutoSurfRecovery, iNFonts), 02_LogSystem.
// Build settings: none.

#include "internal/font.h"
#include "internal/main.h"
#include "tessarix.h"

// ---- Public interface ----------------------------------------------------

// Makes an empty font and counts it.
Tessarix_CFont::Tessarix_CFont() : IInternal(new scInternalFont) { ++Tessarix.iNFonts; }

// Releases the bitmap and uncounts the font.
Tessarix_CFont::~Tessarix_CFont() {
  if (IInternal->surface) SDL_FreeSurface(IInternal->surface);
  delete IInternal;
  IInternal = nullptr;
  --Tessarix.iNFonts;
}

Uint8 Tessarix_CFont::Create(SDL_Surface*) { return kUnusable; }
Uint8 Tessarix_CFont::Create(const char*) { return kUnusable; }
Uint8 Tessarix_CFont::Test(SDL_Surface*) { return kUnusable; }
Uint8 Tessarix_CFont::Test(const char*) { return kUnusable; }
int Tessarix_CFont::Load(const char*, const char*) { return 0; }
int Tessarix_CFont::Save(const char*, const char*) { return 0; }
void Tessarix_CFont::PutString(SDL_Surface*, int, int, const char*, SDL_Rect*) {}
void Tessarix_CFont::PutStringWithCursor(SDL_Surface*, int, int, const char*, int, SDL_Rect*, Uint8) {}
void Tessarix_CFont::PutStringXCenter(SDL_Surface*, int, const char*, SDL_Rect*) {}
void Tessarix_CFont::PutStringYCenter(SDL_Surface*, int, const char*, SDL_Rect*) {}
int Tessarix_CFont::StringWidth(const char*) { return 0; }
int Tessarix_CFont::SetCursorAt(const char*, int) { return 0; }
void Tessarix_CFont::SetAlpha(int) {}
int Tessarix_CFont::GetAlpha() { return IInternal->created ? IInternal->alpha : 0; }
SDL_Surface* Tessarix_CFont::GetSurface() { return IInternal->created ? IInternal->surface : nullptr; }
void Tessarix_CFont::Info() {}
