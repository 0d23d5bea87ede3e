// tessarix/primitives.h - pixels, lines, colour conversion and pixel-exact collision.
//
// IPrimitives->PutPixel(Tessarix.screen, x, y, SDL_MapRGB(Tessarix.screen->format, 255, 0, 0));
// IPrimitives->Rect(Tessarix.screen, 10, 100, 10, 50, white);
// if (IPrimitives->PixelCollision(sheetA, &placeA, sheetB, &placeB)) Explode();

#ifndef TESSARIX_PRIMITIVES_H
#define TESSARIX_PRIMITIVES_H

#include <SDL/SDL.h>

struct scInternalPrimitives;

// Surface locking, single pixels at any depth, lines, outlines, colour conversion and
// the pixel-exact collision test. Pixel values are in the target surface's own format.
class Tessarix_IPrimitives {
 public:
  Tessarix_IPrimitives();
  ~Tessarix_IPrimitives();
  Tessarix_IPrimitives(const Tessarix_IPrimitives&) = delete;
  Tessarix_IPrimitives& operator=(const Tessarix_IPrimitives&) = delete;

  void Lock(SDL_Surface* s);
  void UnLock(SDL_Surface* s);
  // lock = 1 locks around the access; any other value means the caller has locked.
  void PutPixel(SDL_Surface* s, short x, short y, unsigned int color, unsigned char lock = 1);
  unsigned int GetPixel(SDL_Surface* s, short x, short y, unsigned char lock = 1);
  void Put16Pixel(SDL_Surface* s, short x, short y, unsigned int* pixels, unsigned char lock = 1);
  void Get16Pixel(SDL_Surface* s, short x, short y, unsigned int* pixels, unsigned char lock = 1);
  void HLine(SDL_Surface* s, short x1, short x2, short y, unsigned int color);
  void VLine(SDL_Surface* s, short x, short y1, short y2, unsigned int color);
  void Rect(SDL_Surface* s, short x1, short x2, short y1, short y2, unsigned int color);
  void RGBtoHSV(unsigned char r, unsigned char g, unsigned char b, float* h, float* s, float* v);
  void HSVtoRGB(float h, float s, float v, unsigned char* r, unsigned char* g, unsigned char* b);
  unsigned char PixelCollision(SDL_Surface* s1, SDL_Rect* r1, SDL_Surface* s2, SDL_Rect* r2,
                               unsigned char debug = 0, SDL_Rect* src1 = nullptr, SDL_Rect* src2 = nullptr);

  scInternalPrimitives* IInternal;
};


// Created by Tessarix.Init, deleted by Tessarix.Quit.
extern Tessarix_IPrimitives* IPrimitives;

#endif  // TESSARIX_PRIMITIVES_H
