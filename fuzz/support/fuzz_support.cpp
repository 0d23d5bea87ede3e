// fuzz_support.cpp - memory directory, engine start and packages for the fuzz targets.

#include "fuzz_support.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "internal/checksum.h"
#include "internal/clock.h"
#include "internal/dpf.h"
#include "internal/little_endian.h"
#include "tessarix.h"

namespace tsx::fuzz {

namespace {

constexpr int kCanvasSize = 96;

// A clock that stands still and a delay that returns at once: nothing a run does waits.
Uint32 FixedTicks(void*) { return 1000; }
void NoDelay(void*, Uint32) {}

// The private directory the process works in.
std::string& ScratchDirectory() {
  static std::string directory;
  return directory;
}

// Removes the scratch directory and the files in it when the process ends normally (a crash
// leaves it for a look).
void RemoveScratchDirectory() {
  const std::string& directory = ScratchDirectory();
  if (DIR* listing = opendir(directory.c_str())) {
    while (const dirent* file = readdir(listing))
      if (std::strcmp(file->d_name, ".") != 0 && std::strcmp(file->d_name, "..") != 0)
        unlink((directory + "/" + file->d_name).c_str());
    closedir(listing);
  }
  rmdir(directory.c_str());
}

// Makes and enters a private directory in memory (the system's temporary directory when
// /dev/shm is missing).
void EnterMemoryDirectory() {
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string pattern = std::string(base) + "/tessarix-fuzz-XXXXXX";
  if (!mkdtemp(pattern.data()) || chdir(pattern.c_str()) != 0) {
    std::perror("fuzz: cannot enter a scratch directory");
    std::abort();
  }
  ScratchDirectory() = pattern;
  std::atexit(RemoveScratchDirectory);
}

// Writes bytes to a file, created or truncated; false when not all were written.
bool WriteWholeFile(const char* path, const std::string& bytes) {
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

// Sets up the process for fuzzing, once.
void StartOnce() {
  static const bool started = [] {
    EnterMemoryDirectory();
    tsx::clock::Install(FixedTicks, NoDelay, nullptr);
    if (Tessarix.Init(0) != 1) std::abort();
    return true;
  }();
  (void)started;
}

// Opens the screen once, after the engine.
void StartWithScreenOnce() {
  static const bool started = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    StartOnce();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) std::abort();
    Tessarix.Config.VideoWidth = kCanvasSize * 2;
    Tessarix.Config.VideoHeight = kCanvasSize * 2;
    Tessarix.Config.VideoBPP = 32;
    if (Tessarix.SetVideoMode() != 1) std::abort();
    return true;
  }();
  (void)started;
}

// A sealed version 4 package around a block area.
std::string SealedPackage(const std::string& area, bool isProtected) {
  unsigned char record[tsx::dpf::kHeaderRecordSize];
  tsx::dpf::BuildHeaderRecord(record, "Sun Jan  1 00:00:00 2006");
  record[tsx::dpf::header::kProtected] = isProtected ? 1 : 0;
  tsx::le::Put32(record + tsx::dpf::header::kCheckValue, tsx::checksum::Crc32Update(0, area.data(), area.size()));
  static const tsx::dpf::Blowfish* const cipher = [] {
    auto* keyed = new tsx::dpf::Blowfish;  // keyed once: the schedule would cost more than a run
    tsx::dpf::KeyWithPackageKey(*keyed);
    return keyed;
  }();
  cipher->Encrypt(record, sizeof record);
  return std::string(tsx::dpf::kCurrentTag, tsx::dpf::kTagSize) +
         std::string(reinterpret_cast<const char*>(record), sizeof record) + area;
}

// Signature, plain header and data padded to whole cipher groups.
std::string PlainBlockRecord(const char* type, const char* name, const std::uint8_t* data, std::size_t size) {
  namespace block = tsx::dpf::block;
  unsigned char header[tsx::dpf::kBlockHeaderSize] = {};
  std::strncpy(reinterpret_cast<char*>(header + block::kName), name, block::kNameSize - 1);
  std::strncpy(reinterpret_cast<char*>(header + block::kType), type, block::kTypeSize - 1);
  header[block::kMethod] = TSX_DPF_METHOD_STORED;
  tsx::le::Put32(header + block::kSize, static_cast<std::uint32_t>(size));
  tsx::le::Put32(header + block::kPackedSize, static_cast<std::uint32_t>(size));
  std::string record(reinterpret_cast<const char*>(tsx::dpf::kBlockSignature), tsx::dpf::kSignatureSize);
  record.append(reinterpret_cast<const char*>(header), sizeof header);
  record.append(reinterpret_cast<const char*>(data), size);
  record.resize(tsx::dpf::kBlockPrefixSize + static_cast<std::size_t>(tsx::dpf::PaddedSize(size)), '\0');
  return record;
}

// Writes the package with the input as its only block, stored plain.
bool WriteSingleBlockPackage(const char* type, const std::uint8_t* data, std::size_t size) {
  return WriteWholeFile(kPackage, SealedPackage(PlainBlockRecord(type, kBlockName, data, size), false));
}

// Writes the template package's blocks and the input as one more, resealed in one go.
bool WritePackageWithBlock(const std::string& templateBytes, const char* type, const char* name,
                           const std::uint8_t* data, std::size_t size) {
  if (templateBytes.size() < tsx::dpf::kBlockAreaStart) return false;
  const std::string area = templateBytes.substr(tsx::dpf::kBlockAreaStart) + PlainBlockRecord(type, name, data, size);
  return WriteWholeFile(kPackage, SealedPackage(area, false));
}

// The canvas drawing targets draw onto.
SDL_Surface* Canvas() {
  static SDL_Surface* canvas = SDL_CreateRGBSurface(SDL_SWSURFACE, kCanvasSize, kCanvasSize, 32, 0x00FF0000,
                                                    0x0000FF00, 0x000000FF, 0);
  return canvas;
}

}  // namespace tsx::fuzz
