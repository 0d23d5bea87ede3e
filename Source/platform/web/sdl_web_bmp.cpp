// sdl_web_bmp.cpp - SDL 1.2's BMP reading and writing in the web build: 8-bit (palette),
// 24-bit and 32-bit files, and bit fields; written as SDL writes them, 8-bit with the
// palette, else 24-bit, rows from the bottom.
//
// Depends on: sdl_video (surfaces), the RWops of sdl_web_system.

#include <SDL/SDL.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/web/sdl_video.h"

namespace web = tsx::websdl;

namespace {

// ---- Types and constants -------------------------------------------------

constexpr int kFileHeader = 14, kInfoHeader = 40;
constexpr Uint32 kPlainRgb = 0, kBitFields = 3;
constexpr int kMostSide = 16384;

// What the headers say.
struct BmpInfo {
  Uint32 dataOffset = 0, compression = 0, colours = 0;
  Uint32 rmask = 0, gmask = 0, bmask = 0, amask = 0;
  int width = 0, height = 0, depth = 0;
  bool topDown = false;
};

// ---- Internal helpers ----------------------------------------------------

Uint32 Le32(const Uint8* at) { return at[0] | at[1] << 8 | at[2] << 16 | Uint32{at[3]} << 24; }
void PutLe32(Uint8* at, Uint32 v) { at[0] = Uint8(v), at[1] = Uint8(v >> 8), at[2] = Uint8(v >> 16), at[3] = Uint8(v >> 24); }

// Reads and checks both headers; false for what this reader does not take.
bool ReadInfo(SDL_RWops* source, int start, BmpInfo& info) {
  Uint8 header[kFileHeader + 56] = {};
  if (SDL_RWread(source, header, kFileHeader + 4, 1) != 1 || header[0] != 'B' || header[1] != 'M') return false;
  const Uint32 infoSize = Le32(header + kFileHeader);
  if (infoSize < kInfoHeader) return false;
  const int extra = infoSize >= 56 ? 52 : 36;
  if (SDL_RWread(source, header + kFileHeader + 4, extra, 1) != 1) return false;
  const Uint8* at = header + kFileHeader;
  info.dataOffset = Le32(header + 10);
  info.width = int(Le32(at + 4));
  const int height = int(Le32(at + 8));
  info.topDown = height < 0;
  info.height = height < 0 ? -height : height;
  info.depth = at[14] | at[15] << 8;
  info.compression = Le32(at + 16);
  info.colours = Le32(at + 32);
  if (info.compression == kBitFields) {
    SDL_RWseek(source, start + kFileHeader + int(infoSize), RW_SEEK_SET);
    Uint8 masks[12];
    if (infoSize < 52 && SDL_RWread(source, masks, 12, 1) != 1) return false;
    const Uint8* from = infoSize >= 52 ? at + 40 : masks;
    info.rmask = Le32(from), info.gmask = Le32(from + 4), info.bmask = Le32(from + 8);
  }
  const bool depthOk = info.depth == 8 || info.depth == 16 || info.depth == 24 || info.depth == 32;
  return depthOk && (info.compression == kPlainRgb || info.compression == kBitFields) && info.width > 0 &&
         info.width <= kMostSide && info.height > 0 && info.height <= kMostSide;
}

// Reads the palette that follows the headers.
bool ReadPalette(SDL_RWops* source, int start, const BmpInfo& info, SDL_Surface* surface) {
  const int count = info.colours ? int(std::min<Uint32>(info.colours, 256)) : 256;
  std::vector<Uint8> entries(std::size_t(count) * 4);
  SDL_RWseek(source, start + kFileHeader + kInfoHeader, RW_SEEK_SET);
  if (SDL_RWread(source, entries.data(), 4, count) != count) return false;
  std::vector<SDL_Color> colours(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) colours[i] = {entries[i * 4 + 2], entries[i * 4 + 1], entries[i * 4], 0};
  web::SetColors(surface, colours.data(), 0, count);
  return true;
}

// A new surface of the file's format (SDL's masks for plain files).
SDL_Surface* SurfaceFor(const BmpInfo& info) {
  Uint32 r = info.rmask, g = info.gmask, b = info.bmask;
  if (info.compression == kPlainRgb && info.depth == 16) r = 0x7C00, g = 0x03E0, b = 0x001F;
  else if (info.compression == kPlainRgb && info.depth > 16) r = 0xFF0000, g = 0xFF00, b = 0xFF;
  return web::CreateRGBSurface(SDL_SWSURFACE, info.width, info.height, info.depth == 16 && r == 0x7C00 ? 15 : info.depth, r, g, b, 0);
}

// Reads the rows into the surface; false when the file is cut short.
bool ReadRows(SDL_RWops* source, int start, const BmpInfo& info, SDL_Surface* surface) {
  const int rowBytes = (info.width * info.depth / 8 + 3) & ~3;
  std::vector<Uint8> row(static_cast<std::size_t>(rowBytes));
  SDL_RWseek(source, start + int(info.dataOffset), RW_SEEK_SET);
  for (int y = 0; y < info.height; ++y) {
    if (SDL_RWread(source, row.data(), rowBytes, 1) != 1) return false;
    const int target = info.topDown ? y : info.height - 1 - y;
    std::memcpy(static_cast<Uint8*>(surface->pixels) + target * surface->pitch, row.data(),
                std::size_t(info.width) * surface->format->BytesPerPixel);
  }
  return true;
}

// The surface's pixels as 24-bit rows from the bottom, as SDL writes them.
std::vector<Uint8> BottomUpRows(SDL_Surface* surface, int rowBytes) {
  std::vector<Uint8> rows(std::size_t(rowBytes) * surface->h);
  const int bytes = surface->format->BytesPerPixel;
  for (int y = 0; y < surface->h; ++y) {
    const Uint8* in = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    Uint8* out = rows.data() + std::size_t(surface->h - 1 - y) * rowBytes;
    for (int x = 0; x < surface->w; ++x, in += bytes) {
      Uint32 pixel = 0;
      std::memcpy(&pixel, in, std::size_t(bytes));
      if (bytes == 1) {
        *out++ = pixel & 0xFF;
        continue;
      }
      Uint8 r, g, b, a;
      web::GetRGBA(pixel, surface->format, &r, &g, &b, &a);
      if (surface->format->Rloss || surface->format->Gloss || surface->format->Bloss) {
        const SDL_PixelFormat* f = surface->format;
        r = Uint8(((pixel & f->Rmask) >> f->Rshift) << f->Rloss), g = Uint8(((pixel & f->Gmask) >> f->Gshift) << f->Gloss);
        b = Uint8(((pixel & f->Bmask) >> f->Bshift) << f->Bloss);
      }
      *out++ = b, *out++ = g, *out++ = r;
    }
  }
  return rows;
}

}  // namespace

// ---- Public interface ----------------------------------------------------

extern "C" {

// Reads a BMP image into a new surface; null (with the error set) when it cannot.
SDL_Surface* SDL_LoadBMP_RW(SDL_RWops* source, int freeSource) {
  if (!source) return nullptr;
  const int start = SDL_RWtell(source);
  BmpInfo info;
  SDL_Surface* surface = ReadInfo(source, start, info) ? SurfaceFor(info) : nullptr;
  const bool read = surface && (info.depth != 8 || ReadPalette(source, start, info, surface)) &&
                    ReadRows(source, start, info, surface);
  if (!read) {
    web::FreeSurface(surface);
    surface = nullptr;
    SDL_SetError("Error reading from datastream");
  }
  if (freeSource) SDL_RWclose(source);
  return surface;
}

// Writes the surface as a BMP file: 8-bit with its palette, else 24-bit; 0 on success.
int SDL_SaveBMP_RW(SDL_Surface* surface, SDL_RWops* target, int freeTarget) {
  if (!surface || !target) return -1;
  const bool palette = surface->format->palette != nullptr;
  const int depth = palette ? 8 : 24, colours = palette ? 256 : 0;
  const int rowBytes = (surface->w * depth / 8 + 3) & ~3;
  const std::vector<Uint8> rows = BottomUpRows(surface, rowBytes);
  Uint8 header[kFileHeader + kInfoHeader] = {'B', 'M'};
  const Uint32 offset = kFileHeader + kInfoHeader + colours * 4;
  PutLe32(header + 2, offset + Uint32(rows.size()));
  PutLe32(header + 10, offset);
  PutLe32(header + 14, kInfoHeader);
  PutLe32(header + 18, Uint32(surface->w));
  PutLe32(header + 22, Uint32(surface->h));
  header[26] = 1, header[28] = Uint8(depth);
  PutLe32(header + 34, Uint32(rows.size()));
  PutLe32(header + 46, Uint32(colours));
  bool written = SDL_RWwrite(target, header, sizeof header, 1) == 1;
  for (int i = 0; written && i < colours; ++i) {
    const SDL_Color& c = surface->format->palette->colors[i];
    const Uint8 entry[4] = {c.b, c.g, c.r, 0};
    written = SDL_RWwrite(target, entry, 4, 1) == 1;
  }
  written = written && SDL_RWwrite(target, rows.data(), int(rows.size()), 1) == 1;
  if (freeTarget) SDL_RWclose(target);
  if (!written) SDL_SetError("Error writing to datastream");
  return written ? 0 : -1;
}

}  // extern "C"
