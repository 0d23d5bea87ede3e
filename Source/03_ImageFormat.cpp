// 03_ImageFormat.cpp - what every image holder shares: the 40-byte pixel format record and
// the stored pixel area, the own-copy and display-format rules, and lost-surface repair.
//
// Depends on: the engine object (screen, iAutoSurfRecovery), 02_LogSystem, the clock seam,
// SDL 1.2 surfaces.
// Build settings: none.

#include <algorithm>
#include <cstring>

#include "internal/clock.h"
#include "internal/display_format.h"
#include "internal/little_endian.h"
#include "internal/main.h"
#include "internal/pixel_format.h"
#include "internal/pixels.h"
#include "internal/surface_recovery.h"
#include "tessarix/core.h"
#include "tessarix/log.h"

// ---- Types and constants -------------------------------------------------

namespace {

// Offsets inside the 40-byte record.
constexpr std::size_t kRecordPalette = 0;
constexpr std::size_t kRecordBitsPerPixel = 4;
constexpr std::size_t kRecordBytesPerPixel = 5;
constexpr std::size_t kRecordLosses = 6;
constexpr std::size_t kRecordShifts = 10;
constexpr std::size_t kRecordRmask = 16;
constexpr std::size_t kRecordGmask = 20;
constexpr std::size_t kRecordBmask = 24;
constexpr std::size_t kRecordAmask = 28;
constexpr std::size_t kRecordColorKey = 32;
constexpr std::size_t kRecordAlpha = 36;

// Offsets inside the 48-byte image header.
constexpr std::size_t kHeaderWidth = 0;
constexpr std::size_t kHeaderHeight = 4;
constexpr std::size_t kHeaderRecord = 8;

constexpr std::size_t kPaletteEntryBytes = 4;

// Largest side a stored image may declare; keeps pitch and area far from overflow.
constexpr int kMaxSide = 16383;

constexpr Uint32 kRetryAfterFailedLockMs = 10;

// ---- Internal helpers ----------------------------------------------------

// True when every mask fits inside a pixel of that many bits.
bool MasksFitDepth(const tsx::pixelformat::Record& format) {
  if (format.bitsPerPixel >= 32) return true;
  const Uint32 outside = ~((Uint32(1) << format.bitsPerPixel) - 1);
  return ((format.rmask | format.gmask | format.bmask | format.amask) & outside) == 0;
}

// True for a depth SDL can build a surface of, 1 to 4 bytes per pixel.
bool SupportedDepth(Uint8 bitsPerPixel) { return bitsPerPixel >= 8 && bitsPerPixel <= 32; }

}  // namespace

// ---- Public interface ----------------------------------------------------

namespace tsx::pixelformat {

// Writes the 40-byte record of the surface's format.
void Pack(const SDL_Surface* surface, Uint8* out) {
  const SDL_PixelFormat* format = surface->format;
  std::memset(out, 0, kRecordSize);
  tsx::le::Put32(out + kRecordPalette, 0);  // the writer's palette pointer means nothing in a file
  out[kRecordBitsPerPixel] = format->BitsPerPixel;
  out[kRecordBytesPerPixel] = format->BytesPerPixel;
  const Uint8 losses[] = {format->Rloss, format->Gloss, format->Bloss, format->Aloss};
  const Uint8 shifts[] = {format->Rshift, format->Gshift, format->Bshift, format->Ashift};
  std::copy(std::begin(losses), std::end(losses), out + kRecordLosses);
  std::copy(std::begin(shifts), std::end(shifts), out + kRecordShifts);
  tsx::le::Put32(out + kRecordRmask, format->Rmask);
  tsx::le::Put32(out + kRecordGmask, format->Gmask);
  tsx::le::Put32(out + kRecordBmask, format->Bmask);
  tsx::le::Put32(out + kRecordAmask, format->Amask);
  tsx::le::Put32(out + kRecordColorKey, format->colorkey);
  out[kRecordAlpha] = format->alpha;
}

// Reads a 40-byte record.
Record Unpack(const Uint8* in) {
  Record format;
  format.bitsPerPixel = in[kRecordBitsPerPixel];
  format.bytesPerPixel = in[kRecordBytesPerPixel];
  format.rmask = tsx::le::Get32(in + kRecordRmask);
  format.gmask = tsx::le::Get32(in + kRecordGmask);
  format.bmask = tsx::le::Get32(in + kRecordBmask);
  format.amask = tsx::le::Get32(in + kRecordAmask);
  format.colorKey = tsx::le::Get32(in + kRecordColorKey);
  format.alpha = in[kRecordAlpha];
  return format;
}

// Writes width, height and the record of an image block.
void PackImageHeader(const SDL_Surface* surface, Uint8* out) {
  tsx::le::Put32(out + kHeaderWidth, Uint32(surface->w));
  tsx::le::Put32(out + kHeaderHeight, Uint32(surface->h));
  Pack(surface, out + kHeaderRecord);
}

// Bytes of pixel rows stored for the surface.
std::size_t PixelAreaSize(const SDL_Surface* surface) { return std::size_t(surface->pitch) * std::size_t(surface->h); }

// Copies the surface's pixel rows as they lie in memory.
void CopyPixelArea(SDL_Surface* surface, Uint8* out) {
  tsx::pixels::SurfaceLock lock(surface);
  if (surface->pixels) std::memcpy(out, surface->pixels, PixelAreaSize(surface));
  else std::memset(out, 0, PixelAreaSize(surface));
}

// Writes the 256 palette entries of an 8-bit surface.
void PackPalette(const SDL_Surface* surface, Uint8* out) {
  std::memset(out, 0, kPaletteSize);
  const SDL_Palette* palette = surface->format->palette;
  if (!palette) return;
  const int entries = std::min(palette->ncolors, kPaletteEntries);
  for (int i = 0; i < entries; ++i) {
    Uint8* entry = out + std::size_t(i) * kPaletteEntryBytes;
    entry[0] = palette->colors[i].r;
    entry[1] = palette->colors[i].g;
    entry[2] = palette->colors[i].b;
  }
}

// Sets the stored 256 palette entries on an 8-bit surface.
void UnpackPalette(SDL_Surface* surface, const Uint8* in) {
  SDL_Color colors[kPaletteEntries];
  for (int i = 0; i < kPaletteEntries; ++i) {
    const Uint8* entry = in + std::size_t(i) * kPaletteEntryBytes;
    colors[i].r = entry[0];
    colors[i].g = entry[1];
    colors[i].b = entry[2];
    colors[i].unused = 0;
  }
  SDL_SetColors(surface, colors, 0, kPaletteEntries);
}

// A new surface of that size and format filled from a stored pixel area.
SDL_Surface* SurfaceFromPixelArea(int width, int height, const Record& format, const Uint8* area,
                                  std::size_t areaSize) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  if (!SupportedDepth(format.bitsPerPixel) || !MasksFitDepth(format) || area == nullptr) return nullptr;

  const std::size_t rowBytes = std::size_t(width) * ((format.bitsPerPixel + 7) / 8);
  const std::size_t storedPitch = areaSize / std::size_t(height);
  if (storedPitch < rowBytes) return nullptr;

  SDL_Surface* surface = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, format.bitsPerPixel, format.rmask,
                                              format.gmask, format.bmask, format.amask);
  if (!surface) return nullptr;
  const std::size_t pitch = surface->pitch;
  if (pitch < rowBytes || surface->format->BytesPerPixel * std::size_t(width) != rowBytes) {
    SDL_FreeSurface(surface);
    return nullptr;
  }
  Uint8* pixels = static_cast<Uint8*>(surface->pixels);
  if (storedPitch == pitch) {
    std::memcpy(pixels, area, pitch * std::size_t(height));
  } else {
    // Rows were saved from a surface with another row padding: take each row's pixels.
    for (int y = 0; y < height; ++y)
      std::memcpy(pixels + std::size_t(y) * pitch, area + std::size_t(y) * storedPitch, rowBytes);
  }
  return surface;
}

// A surface from a block with width, height, a record and a pixel area, palettes refused.
SDL_Surface* TrueColourSurfaceFromBlock(const Uint8* block, std::size_t size, std::size_t recordOffset,
                                        std::size_t areaOffset, Record& format) {
  if (size < areaOffset || areaOffset < recordOffset + kRecordSize) return nullptr;
  format = Unpack(block + recordOffset);
  if (format.bitsPerPixel == 8) return nullptr;
  const int width = static_cast<int>(tsx::le::Get32(block + kHeaderWidth));
  const int height = static_cast<int>(tsx::le::Get32(block + kHeaderHeight));
  return SurfaceFromPixelArea(width, height, format, block + areaOffset, size - areaOffset);
}

}  // namespace tsx::pixelformat

namespace tsx::display {

// True for a palette surface.
bool IsEightBit(const SDL_Surface* surface) { return surface->format->BitsPerPixel == 8; }

// True when SDL blends the surface's alpha channel per pixel.
bool HasAlphaPerPixel(const SDL_Surface* surface) {
  return (surface->flags & SDL_SRCALPHA) != 0 && surface->format->Amask != 0;
}

// True when a holder's own copy carries an alpha channel, on either SDL 1.2.
bool CopyHasAlphaChannel(const SDL_Surface* copy) {
  if (!(copy->flags & SDL_SRCALPHA)) return false;
  return copy->format->alpha == 0 || (copy->format->Amask != 0 && copy->format->alpha == kOpaque);
}

// An independent copy keeping colour key and per-surface alpha.
SDL_Surface* MakeOwnCopy(SDL_Surface* source) {
  if (!source) return nullptr;
  SDL_Surface* copy = SDL_ConvertSurface(source, source->format, source->flags);
  if (!copy) return nullptr;
  if ((source->flags & SDL_SRCALPHA) && source->format->alpha != kOpaque)
    SDL_SetAlpha(copy, SDL_SRCALPHA, source->format->alpha);
  return copy;
}

// Applies a stored colour key and per-surface alpha.
void ApplyKeyAndAlpha(SDL_Surface* surface, Uint32 colorKey, Uint8 alpha) {
  if (alpha == kOpaque) SDL_SetAlpha(surface, 0, kOpaque);
  else SDL_SetAlpha(surface, SDL_SRCALPHA, alpha);
  if (colorKey != kNoColorKey) SDL_SetColorKey(surface, SDL_SRCCOLORKEY | SDL_RLEACCEL, colorKey);
  else SDL_SetColorKey(surface, 0, 0);
}

// Clears the bits of every 32-bit pixel that no colour mask covers. SDL_LockSurface is
// taken even where a classic surface would not need it: sdl12-compat then re-encodes a
// keyed surface from the cleared pixels.
void ClearUnusedPixelBits(SDL_Surface* surface) {
  const SDL_PixelFormat* f = surface->format;
  const Uint32 used = f->Rmask | f->Gmask | f->Bmask | f->Amask;
  if (f->BytesPerPixel != 4 || used == 0xFFFFFFFFu || SDL_LockSurface(surface) != 0) return;
  for (int y = 0; y < surface->h; ++y) {
    Uint8* row = static_cast<Uint8*>(surface->pixels) + std::size_t(y) * surface->pitch;
    for (int x = 0; x < surface->w; ++x) {
      Uint32 value;
      std::memcpy(&value, row + std::size_t(x) * 4, 4);
      value &= used;
      std::memcpy(row + std::size_t(x) * 4, &value, 4);
    }
  }
  SDL_UnlockSurface(surface);
}

// SDL_DisplayFormat with the unused bits of each pixel cleared.
SDL_Surface* DisplayFormat(SDL_Surface* surface) {
  SDL_Surface* converted = SDL_DisplayFormat(surface);
  if (converted) ClearUnusedPixelBits(converted);
  return converted;
}

// Replaces the surface by its display-format version once a screen exists.
bool ConvertToDisplayFormat(SDL_Surface*& surface, bool alphaPerPixel) {
  if (!surface || IsEightBit(surface)) return false;
  if (!Tessarix.screen) return true;
  SDL_Surface* converted = alphaPerPixel ? SDL_DisplayFormatAlpha(surface) : DisplayFormat(surface);
  if (!converted) return false;
  if (alphaPerPixel) SDL_SetAlpha(converted, SDL_SRCALPHA, kOpaque);
  SDL_FreeSurface(surface);
  surface = converted;
  return true;
}

// Logs the alpha and colour-key part of an Info report.
void LogAlphaAndColorKey(const SDL_Surface* surface, bool alphaPerPixel, const AlphaReportLines& lines) {
  const int alpha = surface->format->alpha;
  const int colorKey = static_cast<int>(surface->format->colorkey);
  if (alphaPerPixel) {
    ILogSystem.Msg(2, lines.perPixel, alpha);
    return;
  }
  if (surface->flags & SDL_SRCALPHA) ILogSystem.Msg(2, lines.perSurface, alpha, colorKey);
  else ILogSystem.Msg(2, lines.disabled, colorKey);
  if (lines.colorKey) ILogSystem.Msg(2, lines.colorKey, colorKey);
}

}  // namespace tsx::display

namespace tsx::recovery {

// Copies the pixels when the engine asks for restorable surfaces.
void PixelBackup::Keep(SDL_Surface* surface) {
  if (Tessarix.iAutoSurfRecovery == 1) KeepAlways(surface);
  else Clear();
}

// Copies the surface's pixels.
void PixelBackup::KeepAlways(SDL_Surface* surface) {
  Clear();
  if (!surface) return;
  tsx::pixels::SurfaceLock lock(surface);
  if (!lock.Ok() || !surface->pixels) return;
  const Uint8* pixels = static_cast<const Uint8*>(surface->pixels);
  bytes_.assign(pixels, pixels + tsx::pixelformat::PixelAreaSize(surface));
}

// Writes the saved pixels back into the surface.
bool PixelBackup::RestoreInto(SDL_Surface* surface) const {
  if (!surface || bytes_.empty() || bytes_.size() != tsx::pixelformat::PixelAreaSize(surface)) return false;
  if (SDL_LockSurface(surface) != 0) return false;
  std::memcpy(surface->pixels, bytes_.data(), bytes_.size());
  SDL_UnlockSurface(surface);
  return true;
}

// A blit that refills a lost source from its backup and blits again.
int Blit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect, const PixelBackup& backup,
         bool* restored, BlitFunction blit) {
  if (restored) *restored = false;
  // SDL clips the rectangles it is given; a second attempt starts from the originals.
  SDL_Rect sourceArea = srcrect ? *srcrect : SDL_Rect{};
  SDL_Rect targetArea = dstrect ? *dstrect : SDL_Rect{};
  int result = blit(src, srcrect, dst, dstrect);
  if (result != kSurfaceLost || backup.Empty()) return result;
  if (!backup.RestoreInto(src)) {
    tsx::clock::Delay(kRetryAfterFailedLockMs);
    return result;
  }
  if (srcrect) *srcrect = sourceArea;
  if (dstrect) *dstrect = targetArea;
  result = blit(src, srcrect, dst, dstrect);
  ILogSystem.Msg(5, "%s", tsx::text::kLostSurfaceRestored);
  if (restored) *restored = true;
  return result;
}

}  // namespace tsx::recovery
