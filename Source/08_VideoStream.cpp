// 08_VideoStream.cpp - a structural check of MPEG files before they reach the decoder.
//
// SMPEG trusts what it reads: a system stream cut inside a packet makes its reader spin at
// the end of the file; an elementary video stream that ends inside a sequence, group or
// picture header makes SMPEG_new spin for good; an MPEG-2 program stream crashes it; and
// its video reader copies overlapping memory when the whole picture data are less than
// its refill margin. The check walks the pack and packet headers of a system stream
// (counting the picture data its video packets carry), or looks at the size and the last
// start code of an elementary video stream (sequence header first), and refuses what SMPEG
// cannot open safely, or what does not start like an MPEG-1 film at all.
//
// Depends on: the C library's stdio.
// Build settings: none.

#include <algorithm>
#include <cstdio>
#include <memory>

#include "internal/video.h"

// ---- Types and constants -------------------------------------------------

namespace {

constexpr unsigned char kPackStart = 0xBA;
constexpr unsigned char kSystemHeader = 0xBB;
constexpr unsigned char kEndCode = 0xB9;
constexpr unsigned char kSequenceHeader = 0xB3;
constexpr unsigned char kSequenceEnd = 0xB7;
constexpr unsigned char kFirstSlice = 0x01, kLastSlice = 0xAF;
constexpr unsigned char kFirstVideoStream = 0xE0, kLastVideoStream = 0xEF;
constexpr long kMpeg1PackSize = 12;
constexpr long kPacketHeaderSize = 6;    // start code and 16-bit length
constexpr long kMostPacketFields = 34;   // header, 16 stuffing bytes, buffer size, both time stamps
constexpr long kSmallestVideo = 1024;    // picture data below SMPEG's refill margin (800 bytes) and then some
constexpr long kTailStep = 4096;         // bytes read at a time looking back for the last start code

constexpr char kNotMpeg[] = "not an MPEG film";
constexpr char kBrokenStream[] = "broken MPEG system stream";
constexpr char kCutShort[] = "MPEG stream cut short";
constexpr char kMpeg2Stream[] = "MPEG-2 program stream, not an MPEG-1 film";
constexpr char kTooLittleVideo[] = "MPEG video stream too short";

struct CloseFile {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

// One pack, system header or packet of a system stream.
struct Unit {
  const char* problem = nullptr;  // why the stream cannot be played from here on
  long size = 0;
  long videoBytes = 0;            // the picture data a video packet carries
};

// ---- Internal helpers ----------------------------------------------------

// Reads count bytes at offset; false when the file has fewer.
bool ReadAt(std::FILE* f, long offset, unsigned char* bytes, size_t count) {
  return std::fseek(f, offset, SEEK_SET) == 0 && std::fread(bytes, 1, count, f) == count;
}

bool IsStartCode(const unsigned char* b) { return b[0] == 0 && b[1] == 0 && b[2] == 1; }

// The bytes of an MPEG-1 packet's fields before its data (stuffing, buffer size, time
// stamps), counted from its start code; -1 when they do not read as such.
long PacketFieldsSize(const unsigned char* b, long available) {
  long at = kPacketHeaderSize;
  while (at < available && b[at] == 0xFF) ++at;
  if (at < available && (b[at] & 0xC0) == 0x40) at += 2;
  if (at >= available) return -1;
  if ((b[at] & 0xF0) == 0x20) return at + 5;
  if ((b[at] & 0xF0) == 0x30) return at + 10;
  return b[at] == 0x0F ? at + 1 : -1;
}

// The picture data a video packet of that whole size carries.
Unit VideoPacket(std::FILE* f, long offset, long size) {
  unsigned char b[kMostPacketFields];
  const long available = std::min(size, kMostPacketFields);
  const long fields = ReadAt(f, offset, b, size_t(available)) ? PacketFieldsSize(b, available) : -1;
  Unit unit;
  unit.size = size;
  if (fields < 0 || fields > size) unit.problem = kBrokenStream;
  else unit.videoBytes = size - fields;
  return unit;
}

// The pack, header or packet that starts at offset with this start code.
Unit ReadUnit(std::FILE* f, long offset, long fileSize, unsigned char code) {
  Unit unit;
  unsigned char b[kPacketHeaderSize];
  if (code == kPackStart) {
    if (!ReadAt(f, offset, b, 5)) unit.problem = kCutShort;
    else if ((b[4] & 0xC0) == 0x40) unit.problem = kMpeg2Stream;
    else if ((b[4] & 0xF0) != 0x20) unit.problem = kBrokenStream;
    else unit.size = kMpeg1PackSize;
  } else if (code < kSystemHeader) {
    unit.problem = kBrokenStream;
  } else if (!ReadAt(f, offset, b, kPacketHeaderSize)) {
    unit.problem = kCutShort;
  } else {
    unit.size = kPacketHeaderSize + (long(b[4]) << 8 | b[5]);
    if (code >= kFirstVideoStream && code <= kLastVideoStream && offset + unit.size <= fileSize)
      unit = VideoPacket(f, offset, unit.size);
  }
  if (!unit.problem && offset + unit.size > fileSize) unit.problem = kCutShort;
  return unit;
}

// Walks a system stream's packs and packets to its end code or the end of the file. A
// stream with no video packet passes: the decoder says it has no picture.
const char* SystemStreamProblem(std::FILE* f, long size) {
  long offset = 0, videoBytes = 0;
  while (offset < size) {
    unsigned char b[4];
    if (!ReadAt(f, offset, b, sizeof b)) return kCutShort;
    if (!IsStartCode(b)) return kBrokenStream;
    if (b[3] == kEndCode) break;
    const Unit unit = ReadUnit(f, offset, size, b[3]);
    if (unit.problem) return unit.problem;
    videoBytes += unit.videoBytes;
    offset += unit.size;
  }
  return videoBytes > 0 && videoBytes < kSmallestVideo ? kTooLittleVideo : nullptr;
}

// The code of the last start code in the file, or -1 when it has none.
int LastStartCode(std::FILE* f, long size) {
  unsigned char b[kTailStep + 3];
  for (long end = size; end > 0;) {
    const long begin = std::max(0L, end - kTailStep);
    const long count = std::min(size, end + 3) - begin;  // three bytes of overlap with the block after
    if (!ReadAt(f, begin, b, size_t(count))) return -1;
    for (long i = count - 4; i >= 0; --i)
      if (IsStartCode(b + i)) return b[i + 3];
    end = begin;
  }
  return -1;
}

// An elementary video stream must hold enough picture data and end inside a slice (or
// with its end code), not inside a header.
const char* ElementaryStreamProblem(std::FILE* f, long size) {
  if (size < kSmallestVideo) return kTooLittleVideo;
  const int last = LastStartCode(f, size);
  const bool inSlice = last >= kFirstSlice && last <= kLastSlice;
  return inSlice || last == kSequenceEnd ? nullptr : kCutShort;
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
  if (b[3] == kSequenceHeader) return ElementaryStreamProblem(f.get(), size);
  if (b[3] != kPackStart) return kNotMpeg;
  return SystemStreamProblem(f.get(), size);
}

}  // namespace tsx::video
