// sdl_video.h - the part of SDL 1.2 video the kit draws with, written over plain memory:
// surfaces in 8, 15, 16, 24 and 32 bits, colour key, per-surface and per-pixel alpha, clip
// rectangles, display-format conversion, fills, locks and blits. The web build exports
// these as SDL's own functions (sdl_web.cpp); the native build tests them against SDL.

#pragma once

#include <SDL/SDL.h>

namespace tsx::websdl {

// Surfaces and their formats.
SDL_Surface* CreateRGBSurface(Uint32 flags, int width, int height, int depth, Uint32 rmask, Uint32 gmask,
                              Uint32 bmask, Uint32 amask);
void FreeSurface(SDL_Surface* surface);
int SetColors(SDL_Surface* surface, const SDL_Color* colors, int first, int count);

// Pixel values.
Uint32 MapRGB(const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b);
Uint32 MapRGBA(const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b, Uint8 a);
void GetRGBA(Uint32 pixel, const SDL_PixelFormat* format, Uint8* r, Uint8* g, Uint8* b, Uint8* a);

// Blit settings.
int SetColorKey(SDL_Surface* surface, Uint32 flag, Uint32 key);
int SetAlpha(SDL_Surface* surface, Uint32 flag, Uint8 alpha);
SDL_bool SetClipRect(SDL_Surface* surface, const SDL_Rect* rect);

// Drawing.
int FillRect(SDL_Surface* surface, SDL_Rect* rect, Uint32 color);
int UpperBlit(SDL_Surface* source, SDL_Rect* sourceRect, SDL_Surface* target, SDL_Rect* targetRect);
int LowerBlit(SDL_Surface* source, SDL_Rect* sourceRect, SDL_Surface* target, SDL_Rect* targetRect);
int LockSurface(SDL_Surface* surface);
void UnlockSurface(SDL_Surface* surface);

// Conversion; the display functions take the screen's format from `screen`.
SDL_Surface* ConvertSurface(SDL_Surface* surface, const SDL_PixelFormat* format, Uint32 flags);
SDL_Surface* DisplayFormat(SDL_Surface* surface, SDL_Surface* screen);
SDL_Surface* DisplayFormatAlpha(SDL_Surface* surface, SDL_Surface* screen);

}  // namespace tsx::websdl
