// fuzz_support.cpp - memory directory, engine start and packages for the fuzz targets.

#include "fuzz_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "internal/clock.h"
#include "tessarix.h"

namespace tsx::fuzz {

namespace {

constexpr int kCanvasSize = 96;

// A clock that stands still and a delay that returns at once: nothing a run does waits.
Uint32 FixedTicks(void*) { return 1000; }
void NoDelay(void*, Uint32) {}

// Makes and enters a private directory in memory (the system's temporary directory when
// /dev/shm is missing).
void EnterMemoryDirectory() {
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string pattern = std::string(base) + "/tessarix-fuzz-XXXXXX";
  if (!mkdtemp(pattern.data()) || chdir(pattern.c_str()) != 0) {
    std::perror("fuzz: cannot enter a scratch directory");
    std::abort();
  }
}

// Adds the input, stored plain, as a block of that type and name to an open package.
void AddInputBlock(int handle, const char* type, const char* name, const std::uint8_t* data, std::size_t size) {
  DPF_BlockData block;
  std::memset(&block, 0, sizeof block);
  std::strncpy(block.name, name, sizeof block.name - 1);
  std::strncpy(block.type, type, sizeof block.type - 1);
  block.storedmethod = TSX_DPF_METHOD_STORED;
  block.size = static_cast<Uint32>(size);
  block.data = const_cast<char*>(reinterpret_cast<const char*>(data));
  IStuffDPF->AddData(handle, &block);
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

// Creates the package anew with the input as its only block, stored plain.
bool WriteSingleBlockPackage(const char* type, const std::uint8_t* data, std::size_t size) {
  const int handle = IStuffDPF->Create(kPackage);
  if (handle <= 0) return false;
  AddInputBlock(handle, type, kBlockName, data, size);
  IStuffDPF->Close(handle);
  return true;
}

// Writes the template package, then adds the input as one more block.
bool WritePackageWithBlock(const std::string& templateBytes, const char* type, const char* name,
                           const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(kPackage, "wb");
  if (!file) return false;
  const bool written = std::fwrite(templateBytes.data(), 1, templateBytes.size(), file) == templateBytes.size();
  std::fclose(file);
  const int handle = written ? IStuffDPF->Open(kPackage) : 0;
  if (handle <= 0) return false;
  AddInputBlock(handle, type, name, data, size);
  IStuffDPF->Close(handle);
  return true;
}

// The canvas drawing targets draw onto.
SDL_Surface* Canvas() {
  static SDL_Surface* canvas = SDL_CreateRGBSurface(SDL_SWSURFACE, kCanvasSize, kCanvasSize, 32, 0x00FF0000,
                                                    0x0000FF00, 0x000000FF, 0);
  return canvas;
}

}  // namespace tsx::fuzz
