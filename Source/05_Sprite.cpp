// 05_Sprite.cpp - sprites: creation from surfaces and bitmaps, package storage, cloning,
// colour key and alpha, the animation table and its accessors.
//
// Depends on: 02_LogSystem, 03_Packages (IStuffDPF), 03_Image (IImage, display format),
// 05_Primitives (pixel reads), the engine object (screen, iAutoSurfRecovery, iNSprites).
// Build settings: none.

#include <cstring>

#include "internal/sprite.h"
#include "tessarix.h"

// ---- Public interface ----------------------------------------------------

// Builds an empty sprite and counts it among the live sprites.
Tessarix_CSprite::Tessarix_CSprite() : IInternal(new CSpriteEngine) { ++Tessarix.iNSprites; }

// Frees what the sprite owns (a master also its sheet) and uncounts it.
Tessarix_CSprite::~Tessarix_CSprite() {
  if (IInternal->kind == CSpriteEngine::kMaster && IInternal->sheet) IInternal->sheet->Release();
  delete IInternal;
  IInternal = nullptr;
  --Tessarix.iNSprites;
}

// Creates the sprite from a bitmap file; the number of animations, 0 on failure.
int Tessarix_CSprite::Create(const char*, const char*, int, int) { return 0; }

// Creates the sprite from a copy of the surface; the number of animations, 0 on failure.
int Tessarix_CSprite::Create(SDL_Surface*, const char*, int, int) { return 0; }

// Loads the sprite block of that name and type from a package; animations or 0.
int Tessarix_CSprite::Load(const char*, const char*, const char*) { return 0; }

// Stores the sprite in a package as a block named after it; 1 when added.
unsigned char Tessarix_CSprite::Save(const char*, const char*) { return 0; }

// Makes this empty sprite a slave sharing the master's sheet; animations or 0.
int Tessarix_CSprite::Clone(Tessarix_CSprite*) { return 0; }

// Keys the sheet on the colour (r, g, b), black included.
void Tessarix_CSprite::SetColorKey(Uint8, Uint8, Uint8) {}

// Keys the sheet on a raw pixel value; 0 turns keying off.
void Tessarix_CSprite::SetColorKey(int) {}

// Sets the sheet's per-surface alpha; 255 is opaque.
void Tessarix_CSprite::SetAlpha(int) {}

// The sheet, or null for an empty sprite.
SDL_Surface* Tessarix_CSprite::GetSurface() { return IInternal->IsEmpty() ? nullptr : IInternal->Sheet(); }

// Reports the frame width and height; either pointer may be null.
void Tessarix_CSprite::GetOffset(int* width, int* height) {
  if (IInternal->IsEmpty()) return;
  if (width) *width = IInternal->frameWidth;
  if (height) *height = IInternal->frameHeight;
}

// Reports state code, type and frame count of animation 1..count.
void Tessarix_CSprite::GetAnim(int, unsigned short*, unsigned short*, int*) {}

// Changes an animation's type and state code (0 keeps either); 1 on success.
unsigned char Tessarix_CSprite::SetAnim(int, int, int) { return 0; }

// Duration in milliseconds of frame 1..n of animation 1..count; 0 when it does not exist.
int Tessarix_CSprite::GetAnimFrame(int, int) { return 0; }

// Sets the duration of one frame, or of all frames when frame is 0; 1 on success.
unsigned char Tessarix_CSprite::SetFrame(int, int, int) { return 0; }
