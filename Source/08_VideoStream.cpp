// 08_VideoStream.cpp - a structural check of MPEG files before they reach the decoder.
//
// SMPEG trusts the packet lengths of a system stream: a file cut inside a packet can make
// its reader spin forever at the end of the file. The check walks the pack and packet
// headers (MPEG-1, and MPEG-2 program packs) and refuses a file whose last packet runs
// past its end, or that does not start like an MPEG film at all. An elementary video
// stream (sequence header first) has no packets to walk and passes.
//
// Depends on: the C library's stdio.
// Build settings: none.

#include <cstdio>
#include <memory>

#include "internal/video.h"

// ---- Types and constants -------------------------------------------------

namespace {

constexpr unsigned char kPackStart = 0xBA;
constexpr unsigned char kSystemHeader = 0xBB;
constexpr unsigned char kEndCode = 0xB9;
constexpr unsigned char kSequenceHeader = 0xB3;
constexpr long kMpeg1PackSize = 12;
constexpr long kMpeg2PackSize = 14;
constexpr long kPacketHeaderSize = 6;  // start code and 16-bit length

constexpr char kNotMpeg[] = "not an MPEG film";
constexpr char kBrokenStream[] = "broken MPEG system stream";
constexpr char kCutShort[] = "MPEG stream cut short";

struct CloseFile {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

// ---- Internal helpers ----------------------------------------------------

// Reads count bytes at offset; false when the file has fewer.
bool ReadAt(std::FILE* f, long offset, unsigned char* bytes, size_t count) {
  return std::fseek(f, offset, SEEK_SET) == 0 && std::fread(bytes, 1, count, f) == count;
}

bool IsStartCode(const unsigned char* b) { return b[0] == 0 && b[1] == 0 && b[2] == 1; }

// The size of the pack, header or packet that starts at offset with this start code;
// 0 when it is not one a system stream may hold there.
long UnitSize(std::FILE* f, long offset, unsigned char code) {
  unsigned char b[kMpeg2PackSize];
  if (code == kPackStart) {
    if (!ReadAt(f, offset, b, 5)) return -1;
    if ((b[4] & 0xF0) == 0x20) return kMpeg1PackSize;
    if ((b[4] & 0xC0) != 0x40) return 0;
    if (!ReadAt(f, offset, b, kMpeg2PackSize)) return -1;
    return kMpeg2PackSize + (b[13] & 0x07);
  }
  if (code < kSystemHeader) return 0;
  if (!ReadAt(f, offset, b, kPacketHeaderSize)) return -1;
  return kPacketHeaderSize + (long(b[4]) << 8 | b[5]);
}

// Walks a system stream's packs and packets to its end code or the end of the file.
const char* SystemStreamProblem(std::FILE* f, long size) {
  long offset = 0;
  while (offset < size) {
    unsigned char b[4];
    if (!ReadAt(f, offset, b, sizeof b)) return kCutShort;
    if (!IsStartCode(b)) return kBrokenStream;
    if (b[3] == kEndCode) return nullptr;
    const long unit = UnitSize(f, offset, b[3]);
    if (unit == 0) return kBrokenStream;
    if (unit < 0 || offset + unit > size) return kCutShort;
    offset += unit;
  }
  return nullptr;
}

}  // namespace

// ---- Public interface ----------------------------------------------------

namespace tsx::video {

// Why a film file cannot be handed to the decoder, or null when its structure is sound.
const char* StreamProblem(const char* file) {
  File f(std::fopen(file, "rb"));
  if (!f) return nullptr;
  if (std::fseek(f.get(), 0, SEEK_END) != 0) return kNotMpeg;
  const long size = std::ftell(f.get());
  unsigned char b[4];
  if (size < 4 || !ReadAt(f.get(), 0, b, sizeof b) || !IsStartCode(b)) return kNotMpeg;
  if (b[3] == kSequenceHeader) return nullptr;
  if (b[3] != kPackStart) return kNotMpeg;
  return SystemStreamProblem(f.get(), size);
}

}  // namespace tsx::video
