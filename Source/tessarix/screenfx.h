// tessarix/screenfx.h - screen effects: fades, filters, scaling and per-frame render effects.
//
// IScreenFX->FadeToColor(0, 0, 0, 1000, nullptr);          // blocks about a second, screen black
// IScreenFX->Blur(picture, 50);                             // in place, any depth
// SDL_Surface* big = IScreenFX->Scale(picture, 2.0, 2.0, 1);  // caller frees it
// IScreenFX->RenderFX(frame, Tessarix.screen, TSX_FX_SEPIA);  // once per displayed frame

#ifndef TESSARIX_SCREENFX_H
#define TESSARIX_SCREENFX_H

#include <SDL/SDL.h>

/// @file
/// Screen effects through `IScreenFX`: fades, filters, scaling and per-frame render effects.

struct scInternalScreenFX;

/// Modes of RenderFX; any other value draws nothing.
enum {
  /// A plain copy.
  TSX_FX_NONE = 0,
  /// Channels rounded down to 0, 85, 170, 255.
  TSX_FX_POSTERIZE = 1,   // channels rounded down to 0, 85, 170, 255
  /// Rows shifted along a sine that moves every frame.
  TSX_FX_WAVE = 2,        // rows shifted along a sine that moves every frame
  /// Blocks growing from 1 to 11 pixels and back, every 80 frames.
  TSX_FX_PIXELATE = 3,    // blocks growing from 1 to 11 pixels and back, every 80 frames
  /// Diagonal red, green and blue stripes.
  TSX_FX_COLORMASK = 4,   // diagonal red, green and blue stripes
  /// Rows blurred sideways and jittered.
  TSX_FX_SMEAR = 5,       // rows blurred sideways and jittered
  /// Inverted colours.
  TSX_FX_NEGATIVE = 6,
  /// Grey levels.
  TSX_FX_GREY = 7,
  /// Darker grey levels.
  TSX_FX_DARKGREY = 8,
  /// Black and white only.
  TSX_FX_BLACKWHITE = 9,
  /// Half resolution, brown tint.
  TSX_FX_SEPIA = 10,      // half resolution, brown tint
  /// Half resolution, green tint.
  TSX_FX_GREEN = 11,      // half resolution, green tint
  /// Half resolution, blue tint.
  TSX_FX_BLUE = 12        // half resolution, blue tint
};

/// Whole-surface effects. The fades draw on Tessarix.screen, flip it and return when done.
/// The filters change a surface in place and return 1, or 0 for a null surface or an
/// amount out of range. One instance behind ::IScreenFX; main thread only (the film
/// player runs RenderFX on its decoder thread while the main thread waits).
class Tessarix_IScreenFX {
 public:
  /// Made by Tessarix.Init.
  Tessarix_IScreenFX();
  /// Deleted by Tessarix.Quit.
  ~Tessarix_IScreenFX();
  /// Not copyable: there is one effects object.
  Tessarix_IScreenFX(const Tessarix_IScreenFX&) = delete;
  /// Not copyable: there is one effects object.
  Tessarix_IScreenFX& operator=(const Tessarix_IScreenFX&) = delete;

  /// Random noise on the mid-tone channels (31..219); amount 0..100.
  int Noise(SDL_Surface* surface, int amount);
  /// 3x3 blur in place; amount 0..100 (0: unchanged, 100: neighbours only).
  int Blur(SDL_Surface* surface, int amount);
  /// Scales the mid-tone channels (71..179) by percent factors 0..255 each.
  int GammaCorrect(SDL_Surface* surface, int red, int green, int blue);
  /// Fades a screen area (null: whole screen) to a colour over @p time ms, blocking; 1 done,
  /// 0 without a screen.
  int FadeToColor(unsigned char red, unsigned char green, unsigned char blue, unsigned int time, SDL_Rect* area);
  /// Fades a screen area to an area of an image (nulls: whole screen, whole image) over
  /// @p time ms, blocking; 1 done, 0 without a screen or image. The image stays the caller's.
  int FadeToImage(SDL_Surface* image, unsigned int time, SDL_Rect* area, SDL_Rect* imageArea);
  /// A new 32-bit copy zoomed by the factors, interpolated when @p smooth is non-zero; the
  /// caller frees it. Factors below the smallest allowed are raised to it. Null for a null
  /// or empty surface, or when memory runs out.
  SDL_Surface* Scale(SDL_Surface* surface, double factorX, double factorY, int smooth);
  /// Draws @p source into @p destination (same size and depth) through effect @p mode
  /// (TSX_FX_...), once per displayed frame; the moving effects advance by one frame per call.
  void RenderFX(SDL_Surface* source, SDL_Surface* destination, int mode);

  /// The effects object's private record; not for games.
  scInternalScreenFX* IInternal;
  /// 1 when this object created IPrimitives and deletes it.
  char deInitIPrimitives;  // 1 when this object created IPrimitives and deletes it
};

/// The effects object, created by Tessarix.Init, deleted by Tessarix.Quit.
extern Tessarix_IScreenFX* IScreenFX;

#endif  // TESSARIX_SCREENFX_H
