// tessarix/primitives.h - pixels, lines, colour conversion and pixel-exact collision.
//
// IPrimitives->PutPixel(Tessarix.screen, x, y, SDL_MapRGB(Tessarix.screen->format, 255, 0, 0));
// IPrimitives->Rect(Tessarix.screen, 10, 100, 10, 50, white);
// if (IPrimitives->PixelCollision(sheetA, &placeA, sheetB, &placeB)) Explode();

#ifndef TESSARIX_PRIMITIVES_H
#define TESSARIX_PRIMITIVES_H

#include <SDL/SDL.h>

/// @file
/// Pixel work through `IPrimitives`: pixels, lines, colour conversion and pixel-exact collision.

struct scInternalPrimitives;

/// Surface locking, single pixels at any depth, lines, outlines, colour conversion and
/// the pixel-exact collision test. Pixel values are in the target surface's own format
/// (SDL_MapRGB). Stateless; one instance behind ::IPrimitives. Main thread, like the
/// surfaces it works on. A null surface does nothing (reads give 0).
class Tessarix_IPrimitives {
 public:
  /// Made by Tessarix.Init.
  Tessarix_IPrimitives();
  /// Deleted by Tessarix.Quit.
  ~Tessarix_IPrimitives();
  /// Not copyable: there is one toolbox.
  Tessarix_IPrimitives(const Tessarix_IPrimitives&) = delete;
  /// Not copyable: there is one toolbox.
  Tessarix_IPrimitives& operator=(const Tessarix_IPrimitives&) = delete;

  /// Locks the surface when it needs locking (a failure is logged); pair with UnLock.
  void Lock(SDL_Surface* s);
  /// Unlocks a surface locked with Lock.
  void UnLock(SDL_Surface* s);
  /// Writes one pixel; coordinates outside the surface are ignored. @p lock = 1 locks around
  /// the access; any other value means the caller has locked (faster for many pixels).
  void PutPixel(SDL_Surface* s, short x, short y, unsigned int color, unsigned char lock = 1);
  /// Reads one pixel value. Not clipped: (x, y) must lie inside the surface. @p lock as for PutPixel.
  unsigned int GetPixel(SDL_Surface* s, short x, short y, unsigned char lock = 1);
  /// Writes @p pixels[0..15] to (x .. x+15, y) of a 32-bit surface; other depths are left
  /// alone. Not clipped. @p lock as for PutPixel.
  void Put16Pixel(SDL_Surface* s, short x, short y, unsigned int* pixels, unsigned char lock = 1);
  /// Reads (x .. x+15, y) of a 32-bit surface into @p pixels[0..15]; other depths leave them
  /// untouched. Not clipped; always locks around the access.
  void Get16Pixel(SDL_Surface* s, short x, short y, unsigned int* pixels, unsigned char lock = 1);
  /// Fills pixels x1 .. x2 (both included) of row y, clipped by SDL.
  void HLine(SDL_Surface* s, short x1, short x2, short y, unsigned int color);
  /// Fills rows y1 .. y2 (both included) of column x, clipped by SDL.
  void VLine(SDL_Surface* s, short x, short y1, short y2, unsigned int color);
  /// Outlines the rectangle with corners (x1, y1) and (x2, y2), both included. Note the
  /// order: both x coordinates first, then both y.
  void Rect(SDL_Surface* s, short x1, short x2, short y1, short y2, unsigned int color);
  /// Converts 8-bit RGB to hue in degrees [0, 360), saturation and value in [0, 1]. Black
  /// gives hue -1; another grey gives a hue that is not a number (test saturation 0 first).
  /// Null pointers are skipped.
  void RGBtoHSV(unsigned char r, unsigned char g, unsigned char b, float* h, float* s, float* v);
  /// Converts hue in degrees, saturation and value in [0, 1] to 8-bit RGB.
  void HSVtoRGB(float h, float s, float v, unsigned char* r, unsigned char* g, unsigned char* b);
  /// 1 when the images @p s1 placed at @p r1 and @p s2 placed at @p r2 have a solid pixel at
  /// the same place, else 0. A pixel is solid when it differs from its surface's colour-key
  /// value (0 for a surface without colour key); alpha is not considered. @p src1 and
  /// @p src2 give where each image starts in its surface (null: the top-left corner); each
  /// source area must lie inside its surface. Non-zero @p debug outlines both rectangles
  /// and their overlap on the screen.
  unsigned char PixelCollision(SDL_Surface* s1, SDL_Rect* r1, SDL_Surface* s2, SDL_Rect* r2,
                               unsigned char debug = 0, SDL_Rect* src1 = nullptr, SDL_Rect* src2 = nullptr);

  /// The toolbox's private record; not for games.
  scInternalPrimitives* IInternal;
};


/// The pixel toolbox, created by Tessarix.Init, deleted by Tessarix.Quit.
extern Tessarix_IPrimitives* IPrimitives;

#endif  // TESSARIX_PRIMITIVES_H
