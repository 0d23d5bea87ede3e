// tessarix/image.h - images as "IMG" blocks of DPF packages, plain BMP files and PNG files.
//
// SDL_Surface* title = IImage->Load("graficos.dpf", "titulo", nullptr);
// IImage->Save("graficos.dpf", "captura", Tessarix.screen);
// SDL_FreeSurface(title);

#ifndef TESSARIX_IMAGE_H
#define TESSARIX_IMAGE_H

#include <SDL/SDL.h>

struct scInternalImage;

// What IImage->Load reports about a loaded image.
struct sHeaderIPF {
  int TamX;            // width in pixels
  int TamY;            // height in pixels
  char bps;            // bits per pixel of the stored image
  int AlphaValue;      // stored per-surface alpha, 255 = opaque
  int ColorKey;        // stored colour key as a pixel value, 0 = none
  char name[32];       // block name
  char reserved[128];  // not touched
};

// Loads and saves images as "IMG" blocks of DPF packages, and plain BMP files.
class Tessarix_IImage {
 public:
  Tessarix_IImage();
  ~Tessarix_IImage();
  Tessarix_IImage(const Tessarix_IImage&) = delete;
  Tessarix_IImage& operator=(const Tessarix_IImage&) = delete;

  // The surfaces returned belong to the caller (SDL_FreeSurface or Tessarix.FreeSurface).
  SDL_Surface* Load(const char* dpf, const char* name, sHeaderIPF* header);
  int Save(const char* dpf, const char* name, SDL_Surface* surface);
  SDL_Surface* LoadBMP(const char* file);
  int SaveBMP(const char* file, SDL_Surface* surface);
  // Writes the surface as a PNG file (RGBA when it has an alpha channel, else RGB);
  // 1 written whole, 0 not.
  int SavePNG(const char* file, SDL_Surface* surface);

  scInternalImage* IInternal;
};


// Created by Tessarix.Init, deleted by Tessarix.Quit.
extern Tessarix_IImage* IImage;

#endif  // TESSARIX_IMAGE_H
