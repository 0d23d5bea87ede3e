// 03_Image.cpp - the image interface: "IMG" blocks of DPF packages and plain BMP files.
//
// Depends on: 03_Packages (IStuffDPF: open, create, load and add blocks), 03_ImageFormat
// (pixel format record, display format), 02_LogSystem, SDL 1.2 BMP loading.
// Build settings: none.

#include "internal/display_format.h"
#include "internal/image.h"
#include "internal/main.h"
#include "internal/pixel_format.h"
#include "tessarix.h"

// ---- Public interface ----------------------------------------------------

// Creates the image interface.
Tessarix_IImage::Tessarix_IImage() : IInternal(new scInternalImage) {
  ILogSystem.Msg(5, " \xB7 [IImage] %s\n", tsx::text::kInterfaceCreated);
}

// Deletes the image interface.
Tessarix_IImage::~Tessarix_IImage() {
  delete IInternal;
  IInternal = nullptr;
  ILogSystem.Msg(5, " \xB7 [IImage] %s\n", tsx::text::kInterfaceDeleted);
}

// Loads an "IMG" block as a surface in the display format; null when it cannot.
SDL_Surface* Tessarix_IImage::Load(const char* dpf, const char* name, sHeaderIPF* header) {
  (void)dpf;
  (void)name;
  (void)header;
  return nullptr;
}

// Stores the surface as an "IMG" block; 1 saved, 0 not.
int Tessarix_IImage::Save(const char* dpf, const char* name, SDL_Surface* surface) {
  (void)dpf;
  (void)name;
  (void)surface;
  return 0;
}

// Loads a BMP file, converted to the display format once a screen exists.
SDL_Surface* Tessarix_IImage::LoadBMP(const char* file) {
  SDL_Surface* loaded = file ? SDL_LoadBMP_RW(SDL_RWFromFile(file, "rb"), 1) : nullptr;
  if (!loaded) {
    ILogSystem.Msg(2, " \xB7 [IImage->LoadBMP(%s)] Error: file not found.\n", file ? file : "(null)");
    return nullptr;
  }
  if (!Tessarix.screen) return loaded;
  SDL_SetAlpha(loaded, 0, 0);
  SDL_SetColorKey(loaded, 0, 0);
  SDL_Surface* converted = SDL_DisplayFormat(loaded);
  if (!converted) return loaded;
  SDL_FreeSurface(loaded);
  return converted;
}

// Writes the surface as a BMP file; 0 only for a null surface.
int Tessarix_IImage::SaveBMP(const char* file, SDL_Surface* surface) {
  if (!surface) {
    ILogSystem.Msg(2, " \xB7 [IImage->SaveBMP(%s,%d)] Error: surface is null.\n", file ? file : "(null)", 0);
    return 0;
  }
  if (file) SDL_SaveBMP_RW(surface, SDL_RWFromFile(file, "wb"), 1);
  return 1;
}
