// 03_packages_fuzz.cpp - libFuzzer target: opening and reading DPF packages.
//
// The first input byte picks what the rest becomes (byte % 4):
//   0  the whole package file, as it comes (tag, header, blocks);
//   1  the block area of a package whose header carries the right check value, so that
//      the fuzzer reaches the block scan, the loader and the decompressor;
//   2  as 1, but the package is marked protected and a password is set;
//   3  the block area of a version 3 package, which Open converts;
// and what the run does with the opened package (byte / 4 % 3):
//   0  walks it in both access modes and loads the blocks it finds by name;
//   1  checks that Search and the block counts (served by the block index) answer exactly as
//      a plain walk does, before and after adding and deleting a block, and after reopening;
//   2  adds a block, deletes one, compacts the package, reopens it and loads its blocks.
// The package lives in memory: the target links file services that keep every file in this
// process (support/memory_files.cpp) in place of the POSIX ones, so that a run makes no
// system call. Every run writes its package under a name of its own, so that no run finds
// what an earlier one left in the manager (the list of packages whose check value passed is
// keyed by path and length).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <ucl/ucl.h>

#include "fuzz_support.h"
#include "internal/clock.h"
#include "memory_files.h"
#include "platform/platform.h"
#include "tessarix.h"

namespace {

constexpr char kPackageStem[] = "fuzz_package_";
constexpr char kPrimerName[] = "primer.dpf";
constexpr char kPassword[] = "fuzzing password";
constexpr int kMaxBlocksLoaded = 64;
constexpr int kMaxBlocksLoadedLowLevel = 4;
constexpr std::size_t kMaxBlocksChecked = 16;
// Blocks that declare more are not loaded: a compressed stream of a few hundred bytes may
// really unpack to megabytes, which is no fault, but every buffer above 128 KiB is mapped and
// its shadow poisoned anew under the sanitizer. A small stream's first try gets about 64 KiB,
// so blocks up to this size still take the loader's second try with a larger buffer.
constexpr Uint32 kMaxLoadedSize = 96u << 10;

enum Shape { kRawFile = 0, kSealed = 1, kSealedProtected = 2, kVersion3 = 3, kShapes = 4 };
enum Plan { kWalkAndLoad = 0, kCheckIndex = 1, kChangeAndCompact = 2, kPlans = 3 };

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

// Where every run's files go: a directory name in the memory file store, which has no
// directories of its own (a path is only a name there).
constexpr char kWorkDirectory[] = "fuzz/";

// Removes every file a run left (the package, its converted and compacted copies,
// temporary files), the primer package excepted.
void EmptyWorkDirectory() { tsx::fuzz::memory_files::RemoveAllBut(std::string(kWorkDirectory) + kPrimerName); }

// Adds a small block of that name stored plain (the compressor's work memory would dominate
// the run); what AddData answers.
int AddSmallBlock(Tessarix_IStuffDPF& dpf, int handle, const char* name) {
  DPF_BlockData block{};
  std::strcpy(block.name, name);
  std::strcpy(block.type, "BIN");
  char payload[] = "payload added by the fuzzer";
  block.data = payload;
  block.size = sizeof payload;
  block.storedmethod = TSX_DPF_METHOD_STORED;
  return dpf.AddData(handle, &block);
}

// A handle on a small, sound package that stays open for the whole process. Finding its
// block sets the manager's shared find cursor to the same state before each of the walks
// the check compares (a FindNext after a FindFirst that found nothing resumes from the last
// block found, whatever handle that was).
int PrimerHandle(Tessarix_IStuffDPF& dpf) {
  static const int handle = [&dpf] {
    const std::string path = std::string(kWorkDirectory) + kPrimerName;
    const int created = dpf.Create(path.c_str());
    if (created <= 0 || AddSmallBlock(dpf, created, "primer") == 0) std::abort();
    return created;
  }();
  return handle;
}

// Puts the shared find cursor on the primer package's block.
void ResetFindCursor(Tessarix_IStuffDPF& dpf) {
  DPF_BlockData found{};
  dpf.FindFirst(PrimerHandle(dpf), &found);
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

// One plain normal-mode walk with FindFirst/FindNext from the primed find cursor: every
// record it found, the result that ended it and what a FindNext after that end gives.
struct Walk {
  std::vector<DPF_BlockData> found;
  int ended = 0;
  int afterEnd = 0;
  DPF_BlockData afterEndFound{};
};

Walk WalkWhole(Tessarix_IStuffDPF& dpf, int handle) {
  ResetFindCursor(dpf);
  Walk walk;
  DPF_BlockData found{};
  for (walk.ended = dpf.FindFirst(handle, &found); walk.ended == 1; walk.ended = dpf.FindNext(handle, &found))
    walk.found.push_back(found);
  walk.afterEnd = dpf.FindNext(handle, &walk.afterEndFound);
  return walk;
}

// What a search by walking answers, read off the whole walk: the first record of that name
// and type and the step after it, or how the walk ended and the step after that.
Answer WalkTo(const Walk& walk, const DPF_BlockData& wanted) {
  Answer answer;
  for (std::size_t i = 0; i < walk.found.size(); ++i) {
    const DPF_BlockData& step = walk.found[i];
    if (std::strncmp(step.name, wanted.name, sizeof wanted.name) != 0 ||
        std::strncmp(step.type, wanted.type, sizeof wanted.type) != 0)
      continue;
    answer.result = 1;
    answer.found = step;
    answer.next = i + 1 < walk.found.size() ? 1 : walk.ended;
    if (answer.next == 1) answer.nextFound = walk.found[i + 1];
    return answer;
  }
  answer.result = walk.ended;
  answer.next = walk.afterEnd;
  answer.nextFound = walk.afterEndFound;
  return answer;
}

// Searches with Search, which the block index serves where it can.
Answer SearchFor(Tessarix_IStuffDPF& dpf, int handle, const DPF_BlockData& wanted) {
  ResetFindCursor(dpf);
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

// What a plain normal-mode walk counts: live blocks and deleted ones; `exact` is false when
// a record came back cut short, which may make another type read "DELETED".
struct WalkCount {
  int live = 0;
  int deleted = 0;
  bool exact = true;
};

WalkCount CountOf(const Walk& walk) {
  WalkCount count;
  for (const DPF_BlockData& found : walk.found) {
    count.exact = count.exact && FitsItsRecord(found);
    ++(std::strncmp(found.type, TSX_DPF_DELETED_TYPE, sizeof found.type) == 0 ? count.deleted : count.live);
  }
  return count;
}

// Every block a low-level walk finds, and a name that is not there, must be answered by
// Search exactly as by the plain walk, and the block counts must be the walk's; a
// difference stops the fuzzer.
void CheckIndexAgainstTheWalk(Tessarix_IStuffDPF& dpf, int handle) {
  std::vector<DPF_BlockData> blocks(1);
  std::strcpy(blocks[0].name, "not in the package");
  std::strcpy(blocks[0].type, "BIN");
  dpf.SetAccessMode(1);
  DPF_BlockData found{};
  for (int result = dpf.FindFirst(handle, &found); result == 1 && blocks.size() <= kMaxBlocksChecked;
       result = dpf.FindNext(handle, &found))
    if (FitsItsRecord(found)) blocks.push_back(found);
  dpf.SetAccessMode(0);
  const Walk walk = WalkWhole(dpf, handle);
  // The first search may build the index; it is asked again to check the built index, which
  // every later search uses.
  if (!SameAnswer(WalkTo(walk, blocks[0]), SearchFor(dpf, handle, blocks[0]))) __builtin_trap();
  for (const DPF_BlockData& block : blocks)
    if (!SameAnswer(WalkTo(walk, block), SearchFor(dpf, handle, block))) __builtin_trap();
  const WalkCount walked = CountOf(walk);
  const int all = dpf.GetNumBlock(handle), deleted = dpf.GetNumDelBlock(handle);
  if (all != walked.live + walked.deleted || (walked.exact && deleted != walked.deleted)) __builtin_trap();
}

// Walks the package in one access mode and loads what it finds by name (in low-level mode
// only the first few: each load there scans from the first block).
void WalkAndLoad(Tessarix_IStuffDPF& dpf, int handle, char mode) {
  dpf.SetAccessMode(mode);
  if (mode == 0) {  // the same walks as below in low-level mode
    dpf.GetNumBlock(handle);
    dpf.GetNumDelBlock(handle);
    dpf.GetFragment(handle);
  }
  DPF_BlockData found{};
  const int most = mode == 0 ? kMaxBlocksLoaded : kMaxBlocksLoadedLowLevel;
  // LoadBlock takes the first block of a name and type in a walk in the same mode; the walk
  // loads a block only where it meets its name and type first, so that the block loaded is
  // the one found (whose size was checked) and the cursor stays where the walk is.
  std::set<std::string> seen;
  int loaded = 0;
  for (int result = dpf.FindFirst(handle, &found); result == 1 && loaded < most;
       result = dpf.FindNext(handle, &found), ++loaded) {
    const bool firstOfItsName = FitsItsRecord(found) && seen.insert(std::string(found.type) + '\0' + found.name).second;
    if (!firstOfItsName || found.size > kMaxLoadedSize) continue;
    DPF_BlockData block{};
    if (dpf.LoadBlock(handle, found.type, found.name, &block) > 0 && block.size > 0) {
      volatile char last = block.data[block.size - 1];  // the buffer holds `size` bytes
      (void)last;
    }
    dpf.FreeBlock(&block);
  }
  dpf.SetAccessMode(0);
}

// Deletes the first block a walk finds.
void DeleteFirstBlock(Tessarix_IStuffDPF& dpf, int handle) {
  DPF_BlockData first{};
  if (dpf.FindFirst(handle, &first) == 1) dpf.Delete(handle, &first);
}

// Changes the package through the handle and checks the index after every step, and again
// on a fresh open, which may take up the closed handle's index.
int ChangeAndCheck(Tessarix_IStuffDPF& dpf, int handle, const char* path) {
  CheckIndexAgainstTheWalk(dpf, handle);
  AddSmallBlock(dpf, handle, "fuzz");
  CheckIndexAgainstTheWalk(dpf, handle);
  DeleteFirstBlock(dpf, handle);
  CheckIndexAgainstTheWalk(dpf, handle);
  dpf.Close(handle);
  const int reopened = dpf.Open(path);
  if (reopened > 0) CheckIndexAgainstTheWalk(dpf, reopened);
  return reopened;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Tessarix_IStuffDPF& dpf = Manager();
  const auto shape = static_cast<Shape>(data[0] % kShapes);
  const auto plan = static_cast<Plan>(data[0] / kShapes % kPlans);
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string file;
  switch (shape) {
    case kRawFile: file = body; break;
    case kSealed: file = tsx::fuzz::SealedPackage(body, false); break;
    case kSealedProtected: file = tsx::fuzz::SealedPackage(body, true); break;
    case kVersion3: file = Version3Package(body); break;
    case kShapes: break;
  }
  static unsigned runNumber = 0;
  const std::string path = std::string(kWorkDirectory) + kPackageStem + std::to_string(++runNumber) + ".dpf";
  PrimerHandle(dpf);
  const int out = tsx::platform::CreateReadWrite(path.c_str());
  tsx::platform::WriteAt(out, 0, file.data(), file.size());
  tsx::platform::CloseFile(out);

  int handle = dpf.Open(path.c_str());
  if (handle > 0) {
    switch (plan) {
      case kWalkAndLoad:
        WalkAndLoad(dpf, handle, 0);
        WalkAndLoad(dpf, handle, 1);
        break;
      case kCheckIndex: handle = ChangeAndCheck(dpf, handle, path.c_str()); break;
      case kChangeAndCompact:
        AddSmallBlock(dpf, handle, "fuzz");
        DeleteFirstBlock(dpf, handle);
        dpf.Close(handle);
        dpf.Compact(path.c_str());
        handle = dpf.Open(path.c_str());
        if (handle > 0) WalkAndLoad(dpf, handle, 0);
        break;
      case kPlans: break;
    }
    if (handle > 0) dpf.Close(handle);
  }
  EmptyWorkDirectory();
  return 0;
}
