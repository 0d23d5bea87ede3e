// replay.cpp - the replay file: "MZBLREP1", the number of logic frames, for each frame its
// key count and keys (key symbol, pressed or released), and a CRC-32 of all that.
// Integers are little-endian: the frame count and the CRC-32 in 4 bytes, a key in 2.
//
// Depends on: tessarix.h (Tessarix.CRC32).
// Build settings: none.

#include "replay.h"

#include <cstdio>
#include <fstream>
#include <iterator>

// ---- Types and constants -------------------------------------------------

namespace {

constexpr char kMagic[] = "MZBLREP1";
constexpr size_t kMagicSize = sizeof kMagic - 1;
constexpr size_t kCountSize = 4;
constexpr size_t kCrcSize = 4;
constexpr size_t kKeySize = 3;  // key symbol (2) and pressed (1)

// ---- Internal helpers ----------------------------------------------------

// Appends a little-endian integer of `size` bytes.
void PutNumber(std::string& out, Uint32 value, size_t size) {
  for (size_t i = 0; i < size; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Reads a little-endian integer of `size` bytes at `at`.
Uint32 GetNumber(const std::string& bytes, size_t at, size_t size) {
  Uint32 value = 0;
  for (size_t i = 0; i < size; ++i) value |= Uint32(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return value;
}

// CRC-32 of the bytes before the check value.
Uint32 Checksum(const std::string& bytes, size_t length) {
  return Tessarix.CRC32(bytes.data(), static_cast<int>(length));
}

// Reads the frames between the header and the check value; false when they do not fill it exactly.
bool ReadFrames(const std::string& bytes, size_t end, Uint32 count, std::vector<FrameInput>* frames) {
  size_t at = kMagicSize + kCountSize;
  if (count > end - at) return false;  // every frame takes at least its key count byte
  frames->reserve(count);
  for (Uint32 frame = 0; frame < count; ++frame) {
    if (at >= end) return false;
    const size_t keys = static_cast<unsigned char>(bytes[at++]);
    if (keys * kKeySize > end - at) return false;
    FrameInput input;
    for (size_t k = 0; k < keys; ++k, at += kKeySize) {
      const Uint32 key = GetNumber(bytes, at, 2);
      const unsigned char press = static_cast<unsigned char>(bytes[at + 2]);
      if (key == 0 || key >= SDLK_LAST || press > 1) return false;
      input.push_back({static_cast<Uint16>(key), press == 1});
    }
    frames->push_back(std::move(input));
  }
  return at == end;
}

}  // namespace

// ---- Public interface ----------------------------------------------------

// The replay file's bytes for these frames (frame 1 first).
std::string EncodeReplay(const std::vector<FrameInput>& frames) {
  std::string out(kMagic, kMagicSize);
  PutNumber(out, static_cast<Uint32>(frames.size()), kCountSize);
  for (const FrameInput& input : frames) {
    const size_t keys = input.size() < kMostKeysPerFrame ? input.size() : kMostKeysPerFrame;
    out += static_cast<char>(keys);
    for (size_t k = 0; k < keys; ++k) {
      PutNumber(out, input[k].key, 2);
      out += static_cast<char>(input[k].press ? 1 : 0);
    }
  }
  PutNumber(out, Checksum(out, out.size()), kCrcSize);
  return out;
}

// Reads a replay file's bytes; false with a message when they are not a whole replay.
bool DecodeReplay(const std::string& bytes, const std::string& name, std::vector<FrameInput>* frames,
                  std::string* error) {
  frames->clear();
  if (bytes.size() < kMagicSize || bytes.compare(0, kMagicSize, kMagic) != 0) {
    *error = "'" + name + "' is not a mazeblast replay";
    return false;
  }
  const size_t end = bytes.size() >= kMagicSize + kCountSize + kCrcSize ? bytes.size() - kCrcSize : 0;
  if (end == 0 || GetNumber(bytes, end, kCrcSize) != Checksum(bytes, end) ||
      !ReadFrames(bytes, end, GetNumber(bytes, kMagicSize, kCountSize), frames)) {
    frames->clear();  // a half-read list is no replay
    *error = "the replay '" + name + "' is cut short or damaged";
    return false;
  }
  return true;
}

// Writes a replay file; false with a message when it cannot be written.
bool SaveReplay(const std::string& path, const std::vector<FrameInput>& frames, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << EncodeReplay(frames);
  out.close();
  if (out) return true;
  *error = "cannot write the replay '" + path + "'";
  return false;
}

// True when a replay can be written at that path (a new file is not left behind).
bool ReplayWritable(const std::string& path, std::string* error) {
  const bool existed = static_cast<bool>(std::ifstream(path, std::ios::binary));
  const bool writable = static_cast<bool>(std::ofstream(path, std::ios::binary | std::ios::app));
  if (writable && !existed) std::remove(path.c_str());
  if (writable) return true;
  *error = "cannot write the replay '" + path + "'";
  return false;
}

// Reads a replay file; false with a message when it is missing, cut or not a replay.
bool LoadReplay(const std::string& path, std::vector<FrameInput>* frames, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open the replay '" + path + "'";
    return false;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return DecodeReplay(bytes, path, frames, error);
}
