// pictures.cpp - reading BMP and PNG pictures for add-image, writing them for export-image.

#include "pictures.h"

#include <SDL/SDL_image.h>

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "cleanup.h"
#include "files.h"

namespace dpf {

namespace {

constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr char kBmpSignature[] = "BM";
constexpr char kPngEnding[] = ".png";
constexpr char kPartialEnding[] = ".dpf-partial";

// The kinds of picture file the tool reads.
enum class PictureKind { kBmp, kPng, kOther };

// Tells BMP from PNG by the first bytes of the file.
PictureKind KindOf(const std::vector<char>& bytes) {
  if (bytes.size() >= sizeof kPngSignature && std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) == 0)
    return PictureKind::kPng;
  if (bytes.size() >= 2 && std::memcmp(bytes.data(), kBmpSignature, 2) == 0) return PictureKind::kBmp;
  return PictureKind::kOther;
}

// Whether the path ends in ".png", in any case.
bool NamesPng(const std::string& path) {
  const std::size_t length = sizeof kPngEnding - 1;
  return path.size() > length && strcasecmp(path.c_str() + path.size() - length, kPngEnding) == 0;
}

// SDL_image gives grey PNGs as 8-bit surfaces with a palette but also RGB masks, which an
// "IMG" block could not be read back with: the same pixels and palette, without masks.
SDL_Surface* WithPaletteOnly(SDL_Surface* loaded) {
  SDL_PixelFormat* format = loaded->format;
  if (format->BitsPerPixel != 8 || !format->palette || !(format->Rmask | format->Gmask | format->Bmask | format->Amask))
    return loaded;
  SDL_Surface* plain = SDL_CreateRGBSurface(SDL_SWSURFACE, loaded->w, loaded->h, 8, 0, 0, 0, 0);
  if (plain) {
    for (int y = 0; y < loaded->h; ++y)
      std::memcpy(static_cast<Uint8*>(plain->pixels) + y * plain->pitch,
                  static_cast<Uint8*>(loaded->pixels) + y * loaded->pitch, static_cast<std::size_t>(loaded->w));
    SDL_SetColors(plain, format->palette->colors, 0, format->palette->ncolors);
    if (loaded->flags & SDL_SRCCOLORKEY) SDL_SetColorKey(plain, SDL_SRCCOLORKEY, format->colorkey);
  }
  SDL_FreeSurface(loaded);
  return plain;
}

}  // namespace

// Reads the picture the file's first bytes announce.
SDL_Surface* ReadPicture(const std::string& path, const std::string& shown, std::string* error) {
  std::vector<char> bytes;
  std::string reason;
  if (!ReadWholeFile(path, &bytes, &reason)) {
    *error = "cannot read '" + shown + "'" + (PathExists(path) ? "" : ": no such file");
    return nullptr;
  }
  const PictureKind kind = KindOf(bytes);
  if (kind == PictureKind::kOther) {
    *error = "'" + shown + "' is not a BMP or PNG picture";
    return nullptr;
  }
  SDL_Surface* surface = nullptr;
  if (kind == PictureKind::kBmp) {
    surface = IImage->LoadBMP(path.c_str());
  } else {
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    surface = source ? IMG_LoadPNG_RW(source) : nullptr;
    if (surface) surface = WithPaletteOnly(surface);
    if (source) SDL_RWclose(source);
  }
  if (!surface) *error = "'" + shown + "' is a damaged " + (kind == PictureKind::kBmp ? "BMP" : "PNG") + " file";
  return surface;
}

// Writes into a partial file beside the destination, then renames it into place.
bool WritePicture(SDL_Surface* surface, const std::string& path, std::string* error) {
  const std::string partial = path + kPartialEnding;
  const ScratchPath scratch(partial);
  const bool png = NamesPng(path);
  const bool written = png ? IImage->SavePNG(partial.c_str(), surface) == 1 : SDL_SaveBMP(surface, partial.c_str()) == 0;
  if (!written || std::rename(partial.c_str(), path.c_str()) != 0) {
    std::remove(partial.c_str());
    *error = "cannot write '" + path + "'";
    return false;
  }
  return true;
}

}  // namespace dpf
