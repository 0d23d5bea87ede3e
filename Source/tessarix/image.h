// tessarix/image.h - images as "IMG" blocks of DPF packages, plain BMP files and PNG files.
//
// SDL_Surface* title = IImage->Load("graficos.dpf", "titulo", nullptr);
// IImage->Save("graficos.dpf", "captura", Tessarix.screen);
// SDL_FreeSurface(title);

#ifndef TESSARIX_IMAGE_H
#define TESSARIX_IMAGE_H

#include <SDL/SDL.h>

/// @file
/// Images through `IImage`: "IMG" blocks of DPF packages, and plain BMP files.

struct scInternalImage;

/// What IImage->Load reports about a loaded image.
struct sHeaderIPF {
  /// Width in pixels.
  int TamX;            // width in pixels
  /// Height in pixels.
  int TamY;            // height in pixels
  /// Bits per pixel of the stored image.
  char bps;            // bits per pixel of the stored image
  /// Stored per-surface alpha, 0 to 255, 255 = opaque.
  int AlphaValue;      // stored per-surface alpha, 255 = opaque
  /// Stored colour key as a pixel value, 0 = none.
  int ColorKey;        // stored colour key as a pixel value, 0 = none
  /// Block name, zero-terminated.
  char name[32];       // block name
  /// Not touched by Load.
  char reserved[128];  // not touched
};

/// Loads and saves images as "IMG" blocks of DPF packages, and plain BMP files. One
/// instance behind ::IImage; main thread only. The surfaces returned are new and belong to
/// the caller (SDL_FreeSurface or Tessarix.FreeSurface); surfaces passed in stay the caller's.
class Tessarix_IImage {
 public:
  /// Made by Tessarix.Init.
  Tessarix_IImage();
  /// Deleted by Tessarix.Quit.
  ~Tessarix_IImage();
  /// Not copyable: there is one image loader.
  Tessarix_IImage(const Tessarix_IImage&) = delete;
  /// Not copyable: there is one image loader.
  Tessarix_IImage& operator=(const Tessarix_IImage&) = delete;

  /// Loads the "IMG" block @p name of package @p dpf with its alpha and colour key, converted
  /// to the display format once the screen exists (8-bit images are kept as stored, with a
  /// warning). Fills @p header when not null. Returns a new surface, or null when the
  /// package cannot be opened, the block is missing or damaged, or memory runs out.
  SDL_Surface* Load(const char* dpf, const char* name, sHeaderIPF* header);
  /// Stores the surface (pixels, pixel format, alpha, colour key, palette) as the "IMG"
  /// block @p name, creating the package when it does not exist. 1 saved; 0 for a null
  /// surface, a package that cannot be opened or created, or a block of that name that
  /// exists already (it is not replaced).
  int Save(const char* dpf, const char* name, SDL_Surface* surface);
  /// Loads a BMP file, converted to the display format once the screen exists (alpha and
  /// colour key cleared). A new surface, or null when the file cannot be read.
  SDL_Surface* LoadBMP(const char* file);
  /// Writes the surface as a BMP file. 0 for a null surface, else 1: a write that SDL could
  /// not complete is not reported.
  int SaveBMP(const char* file, SDL_Surface* surface);
  /// Writes the surface as a PNG file (RGBA when it has an alpha channel, else RGB);
  /// 1 written whole, 0 not.
  int SavePNG(const char* file, SDL_Surface* surface);

  /// The loader's private record; not for games.
  scInternalImage* IInternal;
};


/// The image loader, created by Tessarix.Init, deleted by Tessarix.Quit; main thread only.
extern Tessarix_IImage* IImage;

#endif  // TESSARIX_IMAGE_H
