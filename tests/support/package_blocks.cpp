// package_blocks.cpp - hand-made package blocks for the test suites.

#include "package_blocks.h"

#include <cstring>
#include <vector>

#include "tessarix.h"

namespace tsx::test {

void AppendLE32(std::string& bytes, Uint32 value) {
  // Least significant byte first: 0x11223344 appends 44 33 22 11.
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
}

std::string PixelFormatRecord(Uint8 bitsPerPixel, Uint32 rmask, Uint32 gmask, Uint32 bmask, Uint32 amask,
                              Uint32 colorKey, Uint8 alpha) {
  std::string record;
  AppendLE32(record, 0);  // palette pointer
  record.push_back(static_cast<char>(bitsPerPixel));
  // Bytes per pixel are rounded up from the bits: 15 gives 2 and 24 gives 3.
  record.push_back(static_cast<char>((bitsPerPixel + 7) / 8));
  record.append(10, '\0');  // losses, shifts, padding: a reader takes them from the masks
  // Layout: 4 + 2 + 10 bytes, then these five values (20), then alpha and 3 padding bytes, 40 in
  // all.
  for (Uint32 mask : {rmask, gmask, bmask, amask, colorKey}) AppendLE32(record, mask);
  record.push_back(static_cast<char>(alpha));
  record.append(3, '\0');
  return record;
}

bool AddRawBlock(const char* package, const char* name, const char* type, const std::string& bytes) {
  // Opening for reading only checks whether the file exists, which decides between Open and
  // Create.
  SDL_RWops* probe = SDL_RWFromFile(package, "rb");
  const int handle = probe ? IStuffDPF->Open(package) : IStuffDPF->Create(package);
  if (probe) SDL_RWclose(probe);
  if (handle <= 0) return false;
  // The bytes are copied into a vector because the block's data field is a non-const char pointer.
  std::vector<char> data(bytes.begin(), bytes.end());
  DPF_BlockData block;
  std::memset(&block, 0, sizeof block);
  std::strncpy(block.name, name, sizeof block.name - 1);
  std::strncpy(block.type, type, sizeof block.type - 1);
  block.storedmethod = 0;
  block.size = static_cast<Uint32>(data.size());
  block.data = data.data();
  const int added = IStuffDPF->AddData(handle, &block);
  // The package is closed whether or not AddData succeeded.
  IStuffDPF->Close(handle);
  return added != 0;
}

}  // namespace tsx::test
