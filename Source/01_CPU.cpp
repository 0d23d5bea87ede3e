// 01_CPU.cpp - processor detection and the block-copy paths.
//
// Init asks this module which processor it runs on, logs it, demands MMX and points
// Tessarix_memcpy at the copy path chosen for that processor. The copy routines move
// whole 32- or 64-byte blocks through the eight MMX registers (some with cache-bypassing
// stores and prefetches) and hand the remaining bytes to memcpy.
//
// Depends on: the log, the platform layer (CPUID), SDL (MMX and SSE checks).
// Build settings: none; on processors other than x86 every routine is a plain copy.

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "internal/cpu.h"
#include "platform/processor.h"
#include "tessarix/cpu.h"
#include "tessarix/log.h"

#if defined(__x86_64__) || defined(__i386__)
#define TSX_MMX_COPY 1
#else
#define TSX_MMX_COPY 0
#endif

// ---- Types and constants -------------------------------------------------

namespace {

constexpr int kPathCount = 20;
constexpr int kNormalPath = 0;

// Block sizes of the copy routines.
constexpr std::size_t kSmallBlock = 32;
constexpr std::size_t kBlock = 64;

// Size thresholds of the mixed paths: at or below each, the cache-friendly copy runs.
constexpr std::size_t kAthlonXPSmall = 1024;
constexpr std::size_t kMobileSmall = 1024;
constexpr std::size_t kBaniasMedium = 1048575;
constexpr std::size_t kDothanMedium = 2097151;
constexpr std::size_t kPrescottTiny = 256;
constexpr std::size_t kPrescottSmall = 1024;
constexpr std::size_t kPrescottPlusSmall = 512;

// Processor signature fields.
constexpr int kFamilyShift = 8;
constexpr int kModelShift = 4;
constexpr int kFieldMask = 0xF;

constexpr int kVendorLength = 12;

// Log texts, one per message: the processor line pieces (level 2), the MMX failure
// (level 0) and the path selected (level 2).
namespace msg {
constexpr char kNoCpuId[] = " \xB7 CPUID not available - your CPU must be 486 or less\n";
constexpr char kRunningOnAmd[] = " \xB7 Running on AMD processor ";
constexpr char kRunningOnIntel[] = " \xB7 Running on INTEL processor ";
constexpr char kRunningOnOther[] = " \xB7 Running on %s - Family %d - Model: %d  ";
constexpr char kNoMmx[] = " \xB7 Error: MMX not present!.\n";
constexpr char kHasMmx[] = "- MMX";
constexpr char kHasSse[] = " - SSE";
constexpr char kSelectedNormal[] = " \xB7 Selected normal code path.\n";
constexpr char kSelectedOptimised[] = " \xB7 Selected '%s' optimized code path.\n";
constexpr char kUnknownModel[] = "- Family %d - Model: %d ";
}  // namespace msg

// How a table name is completed: as it stands, with the model, or with family and model.
enum class NameStyle { kPlain, kModel, kFamilyAndModel };

// One row of a vendor table: a family, the models it covers (bit n for model n), the
// name logged and the copy path chosen.
struct ProcessorModel {
  int family;
  unsigned models;
  const char* name;
  NameStyle style;
  int path;
};

// The mask of a list of model numbers.
constexpr unsigned Models(std::initializer_list<int> numbers) {
  unsigned mask = 0;
  for (int number : numbers) mask |= 1u << number;
  return mask;
}
constexpr unsigned kAnyModel = 0xFFFFu;

// AMD processors, searched in order.
constexpr ProcessorModel kAmdModels[] = {
    {5, Models({0, 1, 2, 3, 6, 7}), "- K6 ", NameStyle::kPlain, 0},
    {5, Models({8}), "- K6-2 ", NameStyle::kPlain, 0},
    {5, Models({9}), "- K6-III ", NameStyle::kPlain, 0},
    {5, kAnyModel, "- K5/K6 (%d) ", NameStyle::kModel, 0},
    {6, Models({1, 2, 4}), "- Athlon ", NameStyle::kPlain, 10},
    {6, Models({3}), "- Duron(A) ", NameStyle::kPlain, 10},
    {6, Models({6}), "- AthlonXP(A) ", NameStyle::kPlain, 11},
    {6, Models({7}), "- Duron(B) ", NameStyle::kPlain, 11},
    {6, Models({8}), "- Sempron ", NameStyle::kPlain, 11},
    {6, Models({10}), "- AthlonXP(B) ", NameStyle::kPlain, 11},
    {6, kAnyModel, "- Duron/Athlon (%d)", NameStyle::kModel, 10},
    {15, kAnyModel, "- Athlon64 (%d) ", NameStyle::kModel, 19},
};

// Intel processors, searched in order. Banias (model 9) takes its own path.
constexpr ProcessorModel kIntelModels[] = {
    {5, kAnyModel, "- Pentium ", NameStyle::kPlain, 0},
    {6, Models({1}), "- Pentium Pro ", NameStyle::kPlain, 0},
    {6, Models({3, 5}), "- Pentium II ", NameStyle::kPlain, 0},
    {6, Models({6}), "- Celeron ", NameStyle::kPlain, 0},
    {6, Models({7, 8}), "- Pentium III ", NameStyle::kPlain, 14},
    {6, Models({9}), "- Banias ", NameStyle::kPlain, 12},
    {6, Models({13}), "- Dothan ", NameStyle::kPlain, 13},
    {6, kAnyModel, "- Pentium (%d) ", NameStyle::kModel, 0},
    {15, Models({0, 1}), "- Pentium 4(Willamette) ", NameStyle::kPlain, 0},
    {15, Models({2}), "- Pentium 4(Northwood) ", NameStyle::kPlain, 16},
    {15, Models({3}), "- Pentium 4(Prescott) ", NameStyle::kPlain, 17},
    {15, Models({4}), "- Pentium 4(Prescott+) ", NameStyle::kPlain, 18},
    {15, kAnyModel, "- Pentium 4 (%d) ", NameStyle::kModel, 0},
};

// The row for processors a table does not list.
constexpr ProcessorModel kUnknownProcessor = {0, kAnyModel, msg::kUnknownModel, NameStyle::kFamilyAndModel, 0};

}  // namespace

// ---- Module state ---------------------------------------------------------

Tessarix_CopyFunction Tessarix_memcpy = std::memcpy;

// ---- Internal helpers: the copy routines ----------------------------------

namespace {

using BlockMover = void (*)(unsigned char* to, const unsigned char* from, std::size_t blocks);

#if TSX_MMX_COPY

// The MMX kernels. Each copies `blocks` whole blocks (at least one) without aligning
// anything and clears the MMX state before it returns. The cache-bypassing ones issue
// no store fence: their stores are ordered before a later lock (a mutex), not before a
// plain store, which is what keeps them fast on short blocks.

// Routine A: 32-byte blocks, two loads then two stores at a time.
__attribute__((target("mmx,sse"))) void MoveBlocksPaired(unsigned char* to, const unsigned char* from,
                                                         std::size_t blocks) {
  asm volatile(
      "1:\n\t"
      "movq    (%[from]), %%mm0\n\t"
      "movq   8(%[from]), %%mm1\n\t"
      "movq   %%mm0,   (%[to])\n\t"
      "movq   %%mm1,  8(%[to])\n\t"
      "movq  16(%[from]), %%mm2\n\t"
      "movq  24(%[from]), %%mm3\n\t"
      "movq   %%mm2, 16(%[to])\n\t"
      "movq   %%mm3, 24(%[to])\n\t"
      "add    $32, %[from]\n\t"
      "add    $32, %[to]\n\t"
      "dec    %[blocks]\n\t"
      "jnz    1b\n\t"
      "emms\n\t"
      : [to] "+r"(to), [from] "+r"(from), [blocks] "+r"(blocks)
      :
      : "memory", "cc", "mm0", "mm1", "mm2", "mm3");
}

// The eight loads of one 64-byte block into mm0 to mm7.
#define TSX_LOAD_BLOCK                \
  "movq    (%[from]), %%mm0\n\t"      \
  "movq   8(%[from]), %%mm1\n\t"      \
  "movq  16(%[from]), %%mm2\n\t"      \
  "movq  24(%[from]), %%mm3\n\t"      \
  "movq  32(%[from]), %%mm4\n\t"      \
  "movq  40(%[from]), %%mm5\n\t"      \
  "movq  48(%[from]), %%mm6\n\t"      \
  "movq  56(%[from]), %%mm7\n\t"

// The eight stores of one block with the given store instruction.
#define TSX_STORE_BLOCK(store)                 \
  store "   %%mm0,   (%[to])\n\t"             \
  store "   %%mm1,  8(%[to])\n\t"             \
  store "   %%mm2, 16(%[to])\n\t"             \
  store "   %%mm3, 24(%[to])\n\t"             \
  store "   %%mm4, 32(%[to])\n\t"             \
  store "   %%mm5, 40(%[to])\n\t"             \
  store "   %%mm6, 48(%[to])\n\t"             \
  store "   %%mm7, 56(%[to])\n\t"

#define TSX_NEXT_BLOCK       \
  "add    $64, %[from]\n\t"  \
  "add    $64, %[to]\n\t"    \
  "dec    %[blocks]\n\t"     \
  "jnz    1b\n\t"

#define TSX_BLOCK_OPERANDS                                                    \
  : [to] "+r"(to), [from] "+r"(from), [blocks] "+r"(blocks)                   \
  :                                                                           \
  : "memory", "cc", "mm0", "mm1", "mm2", "mm3", "mm4", "mm5", "mm6", "mm7"

// Routine B: 64-byte blocks, eight loads then eight stores.
__attribute__((target("mmx,sse"))) void MoveBlocks(unsigned char* to, const unsigned char* from,
                                                   std::size_t blocks) {
  asm volatile("1:\n\t" TSX_LOAD_BLOCK TSX_STORE_BLOCK("movq") TSX_NEXT_BLOCK "emms\n\t" TSX_BLOCK_OPERANDS);
}

// Routine C: 64-byte blocks stored past the cache.
__attribute__((target("mmx,sse"))) void MoveBlocksStreaming(unsigned char* to, const unsigned char* from,
                                                            std::size_t blocks) {
  asm volatile("1:\n\t" TSX_LOAD_BLOCK TSX_STORE_BLOCK("movntq") TSX_NEXT_BLOCK "emms\n\t"
                   TSX_BLOCK_OPERANDS);
}

// Routine D: 64-byte blocks stored past the cache, the source prefetched 64 and 96 bytes ahead.
__attribute__((target("mmx,sse"))) void MoveBlocksStreamingPrefetched(unsigned char* to,
                                                                      const unsigned char* from,
                                                                      std::size_t blocks) {
  asm volatile(
      "1:\n\t"
      "prefetchnta  64(%[from])\n\t"
      "prefetchnta  96(%[from])\n\t" TSX_LOAD_BLOCK TSX_STORE_BLOCK("movntq") TSX_NEXT_BLOCK "emms\n\t"
          TSX_BLOCK_OPERANDS);
}

// Routine E: 64-byte blocks with normal stores, the source prefetched 512 bytes ahead.
__attribute__((target("mmx,sse"))) void MoveBlocksPrefetched(unsigned char* to, const unsigned char* from,
                                                             std::size_t blocks) {
  asm volatile(
      "1:\n\t"
      "prefetchnta 512(%[from])\n\t" TSX_LOAD_BLOCK TSX_STORE_BLOCK("movq") TSX_NEXT_BLOCK
      "emms\n\t" TSX_BLOCK_OPERANDS);
}

#undef TSX_LOAD_BLOCK
#undef TSX_STORE_BLOCK
#undef TSX_NEXT_BLOCK
#undef TSX_BLOCK_OPERANDS

#else

// Without MMX every routine moves its blocks with a plain copy.
template <std::size_t kBlockSize>
void MovePlainBlocks(unsigned char* to, const unsigned char* from, std::size_t blocks) {
  std::memcpy(to, from, blocks * kBlockSize);
}
constexpr BlockMover MoveBlocksPaired = MovePlainBlocks<kSmallBlock>;
constexpr BlockMover MoveBlocks = MovePlainBlocks<kBlock>;
constexpr BlockMover MoveBlocksStreaming = MovePlainBlocks<kBlock>;
constexpr BlockMover MoveBlocksStreamingPrefetched = MovePlainBlocks<kBlock>;
constexpr BlockMover MoveBlocksPrefetched = MovePlainBlocks<kBlock>;

#endif

// Copies whole blocks with a kernel and the remaining bytes with memcpy.
template <BlockMover kMove, std::size_t kBlockSize>
void* CopyInBlocks(void* destination, const void* source, std::size_t count) {
  auto* to = static_cast<unsigned char*>(destination);
  const auto* from = static_cast<const unsigned char*>(source);
  const std::size_t blocks = count / kBlockSize;
  if (blocks > 0) kMove(to, from, blocks);
  const std::size_t done = blocks * kBlockSize;
  if (count > done) std::memcpy(to + done, from + done, count - done);
  return destination;
}

// Routine A: 32-byte blocks, normal stores.
void* CopyA(void* to, const void* from, std::size_t count) {
  return CopyInBlocks<MoveBlocksPaired, kSmallBlock>(to, from, count);
}
// Routine B: 64-byte blocks, normal stores.
void* CopyB(void* to, const void* from, std::size_t count) {
  return CopyInBlocks<MoveBlocks, kBlock>(to, from, count);
}
// Routine C: 64-byte blocks stored past the cache.
void* CopyC(void* to, const void* from, std::size_t count) {
  return CopyInBlocks<MoveBlocksStreaming, kBlock>(to, from, count);
}
// Routine D: 64-byte blocks stored past the cache, source prefetched just ahead.
void* CopyD(void* to, const void* from, std::size_t count) {
  return CopyInBlocks<MoveBlocksStreamingPrefetched, kBlock>(to, from, count);
}
// Routine E: 64-byte blocks, normal stores, source prefetched far ahead.
void* CopyE(void* to, const void* from, std::size_t count) {
  return CopyInBlocks<MoveBlocksPrefetched, kBlock>(to, from, count);
}

// The C runtime's copy.
constexpr Tessarix_CopyFunction CopyNormal = std::memcpy;

// The mixed paths pick a cache-friendly copy for small blocks, a cache-bypassing one for large.

// AthlonXP: D up to 1 KiB, C above.
void* CopyAthlonXP(void* to, const void* from, std::size_t count) {
  return count <= kAthlonXPSmall ? CopyD(to, from, count) : CopyC(to, from, count);
}
// Banias: A up to 1 KiB, E below 1 MiB, C from there.
void* CopyBanias(void* to, const void* from, std::size_t count) {
  if (count <= kMobileSmall) return CopyA(to, from, count);
  return count <= kBaniasMedium ? CopyE(to, from, count) : CopyC(to, from, count);
}
// Dothan: A up to 1 KiB, E below 2 MiB, C from there.
void* CopyDothan(void* to, const void* from, std::size_t count) {
  if (count <= kMobileSmall) return CopyA(to, from, count);
  return count <= kDothanMedium ? CopyE(to, from, count) : CopyC(to, from, count);
}
// Prescott: A up to 256 bytes, memcpy up to 1 KiB, C above.
void* CopyPrescott(void* to, const void* from, std::size_t count) {
  if (count <= kPrescottTiny) return CopyA(to, from, count);
  return count <= kPrescottSmall ? CopyNormal(to, from, count) : CopyC(to, from, count);
}
// Prescott+: memcpy up to 512 bytes, C above.
void* CopyPrescottPlus(void* to, const void* from, std::size_t count) {
  return count <= kPrescottPlusSmall ? CopyNormal(to, from, count) : CopyC(to, from, count);
}

// One copy path: its label in the log (null for numbers that are not paths) and its routine.
struct CopyPath {
  const char* label;
  Tessarix_CopyFunction copy;
};

// The paths by number.
constexpr CopyPath kPaths[kPathCount] = {
    {"normal", CopyNormal},       {"MMX-I", CopyA},          {"MMX-II", CopyB},
    {"MMX-III", CopyC},           {"MMX-IV", CopyD},         {"MMX-V", CopyE},
    {"SSE-2", CopyC},             {"K7", CopyC},             {nullptr, nullptr},
    {nullptr, nullptr},           {"Athlon", CopyC},         {"AthlonXP", CopyAthlonXP},
    {"Banias", CopyBanias},       {"Dothan", CopyDothan},    {"PentiumIII", CopyC},
    {"P4 Willamette", CopyNormal}, {"P4 Northwood", CopyC},  {"P4 Prescott", CopyPrescott},
    {"P4 Prescott+", CopyPrescottPlus}, {"Athlon64", CopyC},
};

// ---- Internal helpers: identification -------------------------------------

// The row of a vendor table that covers this family and model.
template <std::size_t kRows>
const ProcessorModel& FindModel(const ProcessorModel (&table)[kRows], int family, int model) {
  for (const ProcessorModel& row : table) {
    if (row.family == family && (row.models & (1u << model)) != 0) return row;
  }
  return kUnknownProcessor;
}

// The name of a table row completed with the family and model.
std::string CompleteName(const ProcessorModel& row, int family, int model) {
  char text[64];
  switch (row.style) {
    case NameStyle::kPlain: return row.name;
    case NameStyle::kModel: std::snprintf(text, sizeof text, row.name, model); break;
    case NameStyle::kFamilyAndModel: std::snprintf(text, sizeof text, row.name, family, model); break;
  }
  return text;
}

}  // namespace

// ---- Public interface ----------------------------------------------------

// 1 when the processor has the CPUID instruction, else 0.
extern "C" int CPU_haveCPUID(void) { return tsx::platform::CpuIdFlagToggles() ? 1 : 0; }

// The processor signature (EAX of CPUID leaf 1), 0 when leaf 1 does not exist.
extern "C" int CPU_getCPUIDFamily(void) {
  if (tsx::platform::CpuId(0).eax < 1) return 0;
  return static_cast<int>(tsx::platform::CpuId(1).eax);
}

// Fills the buffer with the 12-character vendor text; the highest standard leaf, 0 below 1.
extern "C" int CPU_GetString(char* buffer) {
  const tsx::platform::CpuIdRegisters leaf0 = tsx::platform::CpuId(0);
  const int highestLeaf = static_cast<int>(leaf0.eax);
  if (!buffer) return highestLeaf < 1 ? 0 : highestLeaf;
  if (highestLeaf >= 1) {
    std::memcpy(buffer, &leaf0.ebx, 4);
    std::memcpy(buffer + 4, &leaf0.edx, 4);
    std::memcpy(buffer + 8, &leaf0.ecx, 4);
  }
  buffer[kVendorLength] = '\0';
  return highestLeaf < 1 ? 0 : highestLeaf;
}

// Points Tessarix_memcpy at that path's routine and logs it; false for unknown numbers.
extern "C" bool SelectCPUCore(int path) {
  if (path < 0 || path >= kPathCount || !kPaths[path].label) return false;
  Tessarix_memcpy = kPaths[path].copy;
  if (path == kNormalPath) ILogSystem.Msg(2, msg::kSelectedNormal);
  else ILogSystem.Msg(2, msg::kSelectedOptimised, kPaths[path].label);
  return true;
}

namespace tsx::cpu {

// Names the processor of that vendor and signature and picks its copy path.
ProcessorIdentity IdentifyProcessor(const char* vendor, int signature) {
  const int family = (signature >> kFamilyShift) & kFieldMask;
  const int model = (signature >> kModelShift) & kFieldMask;
  const char initial = vendor ? vendor[0] : '\0';
  if (initial == 'A' || initial == 'G') {
    const bool amd = initial == 'A';
    const ProcessorModel& row = amd ? FindModel(kAmdModels, family, model) : FindModel(kIntelModels, family, model);
    return {std::string(amd ? msg::kRunningOnAmd : msg::kRunningOnIntel) + CompleteName(row, family, model), row.path};
  }
  char text[96];
  std::snprintf(text, sizeof text, msg::kRunningOnOther, vendor ? vendor : "", family, model);
  return {text, kNormalPath};
}

// Detects the processor, logs it, demands MMX and selects the copy routine.
bool DetectAndSelectCopyPath() {
  if (!CPU_haveCPUID()) return SelectCPUCore(kNormalPath);

  char vendor[kVendorLength + 1] = {};
  if (CPU_GetString(vendor) < 1) {
    ILogSystem.Msg(2, msg::kNoCpuId);
    return false;
  }
  const ProcessorIdentity identity = IdentifyProcessor(vendor, CPU_getCPUIDFamily());
  if (!SDL_HasMMX()) {
    ILogSystem.Msg(2, "%s", identity.description.c_str());
    ILogSystem.Msg(0, msg::kNoMmx);
    return false;
  }
  // The processor line is written in one piece so a time stamp cannot split it.
  const std::string line = identity.description + msg::kHasMmx + (SDL_HasSSE() ? msg::kHasSse : "") + "\n";
  ILogSystem.Msg(2, "%s", line.c_str());
  return SelectCPUCore(identity.path);
}

}  // namespace tsx::cpu
