// pixel_format.h - the 40-byte pixel format record and the image area that image-carrying
// blocks ("IMG", "FONT", tiles, sprites, cursors) store.
//
// Usage when saving:
//   std::vector<Uint8> block(tsx::pixelformat::kImageHeaderSize + tsx::pixelformat::PixelAreaSize(s));
//   tsx::pixelformat::PackImageHeader(s, block.data());               // width, height, record
//   tsx::pixelformat::CopyPixelArea(s, block.data() + kImageHeaderSize);  // pitch x height bytes
// Usage when loading (`record` at its offset inside the block, `area` after it):
//   tsx::pixelformat::Record format = tsx::pixelformat::Unpack(blockData + 8);
//   SDL_Surface* s = tsx::pixelformat::SurfaceFromPixelArea(width, height, format, area, areaSize);
//   // null when the record or the area cannot make a valid surface; never reads or writes past either.
// Integers are little-endian in the record whatever the machine (internal/little_endian.h).

#pragma once

#include <SDL/SDL.h>

#include <cstddef>

namespace tsx::pixelformat {

inline constexpr std::size_t kRecordSize = 40;       // the record itself
inline constexpr std::size_t kImageHeaderSize = 48;  // width, height, record
inline constexpr std::size_t kPaletteSize = 1024;    // 256 entries of r, g, b, spare
inline constexpr int kPaletteEntries = 256;

// What a reader takes from the record; losses and shifts follow from the masks.
struct Record {
  Uint8 bitsPerPixel = 0;
  Uint8 bytesPerPixel = 0;
  Uint32 rmask = 0, gmask = 0, bmask = 0, amask = 0;
  Uint32 colorKey = 0;  // 0 = no colour key
  Uint8 alpha = 255;    // per-surface alpha, 255 = opaque
};

// Writes the 40-byte record of the surface's format (with its colour key and alpha) at out.
void Pack(const SDL_Surface* surface, Uint8* out);

// Reads a 40-byte record from in.
Record Unpack(const Uint8* in);

// Writes width, height and the record: the first 48 bytes of an "IMG" or "FONT" block.
void PackImageHeader(const SDL_Surface* surface, Uint8* out);

// Bytes of pixel rows that a block stores for the surface: pitch x height.
std::size_t PixelAreaSize(const SDL_Surface* surface);

// Copies pitch x height bytes of the surface's pixels to out (locking when SDL demands it).
void CopyPixelArea(SDL_Surface* surface, Uint8* out);

// Writes the 256 palette entries of an 8-bit surface (zeros for missing entries) to out.
void PackPalette(const SDL_Surface* surface, Uint8* out);

// Sets the 256 palette entries stored at in on an 8-bit surface.
void UnpackPalette(SDL_Surface* surface, const Uint8* in);

// A new software surface of that size and format filled from a stored pixel area. Rows
// stored with another pitch than the new surface's are re-laid row by row. Null when the
// size or depth is invalid or the area is too small for the rows; never reads past area.
SDL_Surface* SurfaceFromPixelArea(int width, int height, const Record& format, const Uint8* area,
                                  std::size_t areaSize);

// A new software surface from a block that opens with width and height (32-bit each) and
// holds the record at recordOffset and the pixel area from areaOffset to its end, as "FONT"
// and tile blocks do. Fills `format`; null when the block is too short for its offsets, holds
// a palette image (those blocks carry no palette) or cannot make a valid surface.
SDL_Surface* TrueColourSurfaceFromBlock(const Uint8* block, std::size_t size, std::size_t recordOffset,
                                        std::size_t areaOffset, Record& format);

}  // namespace tsx::pixelformat
