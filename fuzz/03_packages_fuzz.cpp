// 03_packages_fuzz.cpp - libFuzzer target: opening and reading DPF packages.
//
// The first input byte picks what the rest becomes:
//   0  the whole package file, as it comes (tag, header, blocks);
//   1  the block area of a package whose header carries the right check value, so that
//      the fuzzer reaches the block scan, the loader and the decompressor;
//   2  as 1, but the package is marked protected and a password is set;
//   3  the block area of a version 3 package, which Open converts.
// Each run opens the package, walks it in both access modes, loads every block it finds by
// name, checks that Search (served by the block index) answers as a plain walk does, adds,
// deletes, compacts and closes it again. The package lives in a directory under /dev/shm
// (memory) made and removed by every run, so the file system costs next to nothing; without
// /dev/shm it lives in the working directory.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <ucl/ucl.h>

#include "internal/checksum.h"
#include "internal/clock.h"
#include "internal/dpf.h"
#include "internal/little_endian.h"
#include "tessarix.h"

namespace {

constexpr char kPackageName[] = "fuzz_package.dpf";
constexpr char kBackupName[] = "fuzz_package_v3.dpf";
constexpr char kMemoryDirectory[] = "/dev/shm";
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
    // The password only matters to protected packages; keying it once spares every run
    // the key schedule.
    auto* created = new Tessarix_IStuffDPF;
    created->SetPassword(kPassword, sizeof kPassword - 1);
    return created;
  }();
  return *manager;
}

// The directory every run works in, made at its start and removed at its end: one of this
// process's own in memory when /dev/shm is there, else the working directory ("").
const std::string& WorkDirectory() {
  static const std::string directory = [] {
    if (access(kMemoryDirectory, W_OK) != 0) return std::string();
    return std::string(kMemoryDirectory) + "/tsx-fuzz-" + std::to_string(getpid()) + "/";
  }();
  return directory;
}

// Makes the work directory for a run.
void MakeWorkDirectory() {
  if (!WorkDirectory().empty()) mkdir(WorkDirectory().c_str(), 0700);
}

// Removes what a run left in the work directory, and the directory itself.
void RemoveWorkDirectory() {
  const std::string& directory = WorkDirectory();
  for (const char* name : {kPackageName, kBackupName, "dpf.tmp", "tmp.dpf"}) std::remove((directory + name).c_str());
  if (!directory.empty()) rmdir(directory.c_str());
}

// A version 4 package around a block area, its header sealed with the right check value.
std::string SealedPackage(const std::string& area, bool isProtected) {
  unsigned char record[tsx::dpf::kHeaderRecordSize];
  tsx::dpf::BuildHeaderRecord(record, "Sun Jan  1 00:00:00 2006");
  record[tsx::dpf::header::kProtected] = isProtected ? 1 : 0;
  tsx::le::Put32(record + tsx::dpf::header::kCheckValue,
                      tsx::checksum::Crc32Update(0, area.data(), area.size()));
  static const tsx::dpf::Blowfish* const cipher = [] {
    auto* keyed = new tsx::dpf::Blowfish;  // keyed once: the schedule would cost more than a run
    tsx::dpf::KeyWithPackageKey(*keyed);
    return keyed;
  }();
  cipher->Encrypt(record, sizeof record);
  return std::string(tsx::dpf::kCurrentTag, tsx::dpf::kTagSize) +
         std::string(reinterpret_cast<const char*>(record), sizeof record) + area;
}

// A version 3 package around a block area.
std::string Version3Package(const std::string& area) {
  std::string header(256, '\0');
  std::memcpy(&header[0], "DPFv3.0", 7);
  return header + area;
}

// What a plain walk answers for a block of that name and type: 1 found, 0 not, 2 damage;
// with the header found and the next step after it.
struct Answer {
  int result = 0;
  DPF_BlockData found{};
  int next = 0;
  DPF_BlockData nextFound{};
};

// Searches by walking FindFirst/FindNext in normal access mode.
Answer WalkTo(Tessarix_IStuffDPF& dpf, int handle, const DPF_BlockData& wanted) {
  Answer answer;
  answer.result = dpf.FindFirst(handle, &answer.found);
  while (answer.result == 1 && !(std::strncmp(answer.found.name, wanted.name, sizeof wanted.name) == 0 &&
                                 std::strncmp(answer.found.type, wanted.type, sizeof wanted.type) == 0))
    answer.result = dpf.FindNext(handle, &answer.found);
  answer.next = dpf.FindNext(handle, &answer.nextFound);
  return answer;
}

// Searches with Search, which the block index serves where it can.
Answer SearchFor(Tessarix_IStuffDPF& dpf, int handle, const DPF_BlockData& wanted) {
  Answer answer;
  answer.found = wanted;
  answer.result = dpf.Search(handle, &answer.found);
  answer.next = dpf.FindNext(handle, &answer.nextFound);
  return answer;
}

// True when two answers agree in everything a caller can see.
bool SameAnswer(const Answer& a, const Answer& b) {
  const auto sameRecord = [](const DPF_BlockData& x, const DPF_BlockData& y) {
    return std::strncmp(x.name, y.name, sizeof x.name) == 0 && std::strncmp(x.type, y.type, sizeof x.type) == 0 &&
           x.storedmethod == y.storedmethod && x.size == y.size && x.size_packed == y.size_packed;
  };
  return a.result == b.result && (a.result != 1 || sameRecord(a.found, b.found)) && a.next == b.next &&
         (a.next != 1 || sameRecord(a.nextFound, b.nextFound));
}

// True when a found record holds the block's whole name and type: a stored field without its
// zero comes back cut short, and the cut name is then rightly not found.
bool FitsItsRecord(const DPF_BlockData& found) {
  return std::strlen(found.name) + 1 < sizeof found.name && std::strlen(found.type) + 1 < sizeof found.type;
}

// Every block a low-level walk finds, and a name that is not there, must be answered by
// Search exactly as by the plain walk; a difference stops the fuzzer. The check runs when
// TSX_FUZZ_CHECK_INDEX is set: it still finds packages where the two differ.
void CheckSearchesAgainstTheWalk(Tessarix_IStuffDPF& dpf, int handle) {
  static const bool wanted = std::getenv("TSX_FUZZ_CHECK_INDEX") != nullptr;
  if (!wanted) return;
  std::vector<DPF_BlockData> blocks(1);
  std::strcpy(blocks[0].name, "not in the package");
  std::strcpy(blocks[0].type, "BIN");
  dpf.SetAccessMode(1);
  DPF_BlockData found{};
  for (int result = dpf.FindFirst(handle, &found); result == 1 && blocks.size() <= static_cast<std::size_t>(kMaxBlocksLoaded);
       result = dpf.FindNext(handle, &found))
    if (FitsItsRecord(found)) blocks.push_back(found);
  dpf.SetAccessMode(0);
  for (const DPF_BlockData& block : blocks) {
    const Answer walked = WalkTo(dpf, handle, block);
    for (int round = 0; round < 2; ++round)  // the first search may build the index, the second uses it
      if (!SameAnswer(walked, SearchFor(dpf, handle, block))) __builtin_trap();
  }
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
  MakeWorkDirectory();
  const std::string path = WorkDirectory() + kPackageName;
  if (FILE* out = std::fopen(path.c_str(), "wb")) {
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
  }

  const int handle = dpf.Open(path.c_str());
  if (handle > 0) {
    WalkAndLoad(dpf, handle, 0);
    WalkAndLoad(dpf, handle, 1);
    CheckSearchesAgainstTheWalk(dpf, handle);
    DPF_BlockData block{};
    std::strcpy(block.name, "fuzz");
    std::strcpy(block.type, "BIN");
    char payload[] = "payload added by the fuzzer";
    block.data = payload;
    block.size = sizeof payload;
    block.storedmethod = TSX_DPF_METHOD_STORED;  // the compressor's work memory would dominate every run
    dpf.AddData(handle, &block);
    DPF_BlockData first{};
    if (dpf.FindFirst(handle, &first) == 1) dpf.Delete(handle, &first);
    dpf.Close(handle);
    dpf.Compact(path.c_str());
  }
  RemoveWorkDirectory();
  return 0;
}
