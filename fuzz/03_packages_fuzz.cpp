// 03_packages_fuzz.cpp - libFuzzer target: opening and reading DPF packages.
//
// The first input byte picks what the rest becomes:
//   0  the whole package file, as it comes (tag, header, blocks);
//   1  the block area of a package whose header carries the right check value, so that
//      the fuzzer reaches the block scan, the loader and the decompressor;
//   2  as 1, but the package is marked protected and a password is set;
//   3  the block area of a version 3 package, which Open converts.
// Each run opens the package, walks it in both access modes, loads every block it finds by
// name, adds, deletes, compacts and closes it again.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <ucl/ucl.h>

#include "internal/checksum.h"
#include "internal/clock.h"
#include "internal/dpf.h"
#include "internal/little_endian.h"
#include "tessarix.h"

namespace {

constexpr char kPath[] = "fuzz_package.dpf";
constexpr char kBackupPath[] = "fuzz_package_v3.dpf";
constexpr char kPassword[] = "fuzzing password";
constexpr int kMaxBlocksLoaded = 64;

enum Shape { kRawFile = 0, kSealed = 1, kSealedProtected = 2, kVersion3 = 3, kShapes = 4 };

// A clock that never sleeps: Compact's pause between blocks would only slow the fuzzer.
Uint32 FixedTicks(void*) { return 1000; }
void NoDelay(void*, Uint32) {}

// The manager every run uses, with libucl started.
Tessarix_IStuffDPF& Manager() {
  static Tessarix_IStuffDPF* manager = [] {
    ucl_init();
    tsx::clock::Install(FixedTicks, NoDelay, nullptr);
    return new Tessarix_IStuffDPF;
  }();
  return *manager;
}

// A version 4 package around a block area, its header sealed with the right check value.
std::string SealedPackage(const std::string& area, bool isProtected) {
  unsigned char record[tsx::dpf::kHeaderRecordSize];
  tsx::dpf::BuildHeaderRecord(record, "Sun Jan  1 00:00:00 2006");
  record[tsx::dpf::header::kProtected] = isProtected ? 1 : 0;
  tsx::le::Put32(record + tsx::dpf::header::kCheckValue,
                      tsx::checksum::Crc32Update(0, area.data(), area.size()));
  tsx::dpf::Blowfish cipher;
  tsx::dpf::KeyWithPackageKey(cipher);
  cipher.Encrypt(record, sizeof record);
  return std::string(tsx::dpf::kCurrentTag, tsx::dpf::kTagSize) +
         std::string(reinterpret_cast<const char*>(record), sizeof record) + area;
}

// A version 3 package around a block area.
std::string Version3Package(const std::string& area) {
  std::string header(256, '\0');
  std::memcpy(&header[0], "DPFv3.0", 7);
  return header + area;
}

// Walks the package in one access mode and loads what it finds by name.
void WalkAndLoad(Tessarix_IStuffDPF& dpf, int handle, char mode) {
  dpf.SetAccessMode(mode);
  dpf.GetNumBlock(handle);
  dpf.GetNumDelBlock(handle);
  dpf.GetFragment(handle);
  DPF_BlockData found{};
  int loaded = 0;
  for (int result = dpf.FindFirst(handle, &found); result == 1 && loaded < kMaxBlocksLoaded;
       result = dpf.FindNext(handle, &found), ++loaded) {
    const DPF_BlockData described = found;
    DPF_BlockData block{};
    if (dpf.LoadBlock(handle, described.type, described.name, &block) > 0 && block.size > 0) {
      volatile char last = block.data[block.size - 1];  // the buffer holds `size` bytes
      (void)last;
    }
    dpf.FreeBlock(&block);
  }
  dpf.SetAccessMode(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Tessarix_IStuffDPF& dpf = Manager();
  const auto shape = static_cast<Shape>(data[0] % kShapes);
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string file;
  switch (shape) {
    case kRawFile: file = body; break;
    case kSealed: file = SealedPackage(body, false); break;
    case kSealedProtected: file = SealedPackage(body, true); break;
    case kVersion3: file = Version3Package(body); break;
    case kShapes: break;
  }
  if (shape == kSealedProtected) dpf.SetPassword(kPassword, sizeof kPassword - 1);
  if (FILE* out = std::fopen(kPath, "wb")) {
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
  }

  const int handle = dpf.Open(kPath);
  if (handle > 0) {
    WalkAndLoad(dpf, handle, 0);
    WalkAndLoad(dpf, handle, 1);
    DPF_BlockData block{};
    std::strcpy(block.name, "fuzz");
    std::strcpy(block.type, "BIN");
    char payload[] = "payload added by the fuzzer";
    block.data = payload;
    block.size = sizeof payload;
    dpf.AddData(handle, &block);
    DPF_BlockData first{};
    if (dpf.FindFirst(handle, &first) == 1) dpf.Delete(handle, &first);
    dpf.Close(handle);
    dpf.Compact(kPath);
  }
  std::remove(kPath);
  std::remove(kBackupPath);
  return 0;
}
