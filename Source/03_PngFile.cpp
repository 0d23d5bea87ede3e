// 03_PngFile.cpp - writes surfaces as PNG files: one IHDR, one IDAT, IEND; rows unfiltered,
// compressed with zlib. 8-bit RGB, or RGBA for surfaces with an alpha channel.
//
// Depends on: zlib (deflate, CRC-32 of the chunks), internal/pixels.h.
// Build settings: none.

#include <zlib.h>

#include <cstddef>

#include "internal/pixels.h"
#include "internal/png_file.h"

// ---- Types and constants -------------------------------------------------

namespace {

constexpr Uint8 kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr Uint8 kBitDepth = 8;
constexpr Uint8 kColourRgb = 2;
constexpr Uint8 kColourRgba = 6;
constexpr Uint8 kNoFilter = 0;
constexpr int kCompressionLevel = 6;

// ---- Internal helpers ----------------------------------------------------

// Appends a 32-bit number in the big-endian order PNG uses.
void PutBigEndian32(std::vector<Uint8>& out, Uint32 value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(Uint8(value >> shift));
}

// Appends one chunk: length, type, data and the CRC-32 of type and data.
void PutChunk(std::vector<Uint8>& out, const char type[4], const Uint8* data, std::size_t size) {
  PutBigEndian32(out, static_cast<Uint32>(size));
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  if (size) out.insert(out.end(), data, data + size);
  const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt));
  PutBigEndian32(out, static_cast<Uint32>(crc));
}

// The rows as PNG stores them before compression: a filter byte, then R, G, B (and A).
std::vector<Uint8> RawRows(SDL_Surface* surface, bool withAlpha) {
  const std::size_t channels = withAlpha ? 4 : 3;
  std::vector<Uint8> rows;
  rows.reserve(static_cast<std::size_t>(surface->h) * (1 + channels * static_cast<std::size_t>(surface->w)));
  for (int y = 0; y < surface->h; ++y) {
    rows.push_back(kNoFilter);
    for (int x = 0; x < surface->w; ++x) {
      Uint8 red, green, blue, alpha;
      SDL_GetRGBA(tsx::pixels::Read(surface, x, y), surface->format, &red, &green, &blue, &alpha);
      rows.insert(rows.end(), {red, green, blue});
      if (withAlpha) rows.push_back(alpha);
    }
  }
  return rows;
}

// The rows deflated into a zlib stream; empty when zlib fails.
std::vector<Uint8> Deflated(const std::vector<Uint8>& rows) {
  uLongf size = compressBound(static_cast<uLong>(rows.size()));
  std::vector<Uint8> stream(size);
  if (compress2(stream.data(), &size, rows.data(), static_cast<uLong>(rows.size()), kCompressionLevel) != Z_OK)
    return {};
  stream.resize(size);
  return stream;
}

}  // namespace

// ---- Interface -------------------------------------------------------------

namespace tsx::png {

// Encodes the surface's pixels as a whole PNG file.
std::vector<Uint8> Encode(SDL_Surface* surface) {
  if (!surface || surface->w <= 0 || surface->h <= 0) return {};
  const bool withAlpha = surface->format->Amask != 0;
  std::vector<Uint8> rows;
  {
    tsx::pixels::SurfaceLock lock(surface);
    if (!lock.Ok()) return {};
    rows = RawRows(surface, withAlpha);
  }
  const std::vector<Uint8> stream = Deflated(rows);
  if (stream.empty()) return {};
  std::vector<Uint8> header;
  PutBigEndian32(header, static_cast<Uint32>(surface->w));
  PutBigEndian32(header, static_cast<Uint32>(surface->h));
  header.insert(header.end(), {kBitDepth, withAlpha ? kColourRgba : kColourRgb, 0, 0, 0});
  std::vector<Uint8> file(kSignature, kSignature + sizeof kSignature);
  PutChunk(file, "IHDR", header.data(), header.size());
  PutChunk(file, "IDAT", stream.data(), stream.size());
  PutChunk(file, "IEND", nullptr, 0);
  return file;
}

}  // namespace tsx::png
