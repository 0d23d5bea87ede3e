// 01_Checksum.cpp - CRC-32 over memory and files, and the Mersenne Twister generator.
//
// The CRC-32 is the IEEE 802.3 / ZIP one. It runs sixteen bytes a step through
// constant lookup tables built at compile time, and folds with carry-less
// multiplication on x86 processors that have PCLMULQDQ: four 128-bit lanes at a time,
// or sixteen in 512-bit registers where AVX-512 with VPCLMULQDQ is available (both
// checked once at run time).
// The generator is MT19937 with its 2002 reference seeding (internal/mersenne_twister.h).
//
// Depends on: the platform layer (file access).
// Build settings: none (the carry-less path compiles only for x86 targets).

#include "internal/checksum.h"

#include <algorithm>
#include <array>
#include <vector>

#include "internal/main.h"
#include "platform/platform.h"
#include "tessarix/core.h"

#if defined(__x86_64__) || defined(__i386__)
#define TSX_CRC_CARRYLESS 1
#include <immintrin.h>
#else
#define TSX_CRC_CARRYLESS 0
#endif

// ---- Types and constants -------------------------------------------------

namespace {

constexpr std::uint32_t kReflectedPolynomial = 0xEDB88320u;
constexpr int kTableBytes = 256;
constexpr int kSliceWidth = 16;  // bytes consumed per table step

using CrcTables = std::array<std::array<std::uint32_t, kTableBytes>, kSliceWidth>;

// Chunk in which a file is read and checksummed.
constexpr std::size_t kFileChunk = 256 * 1024;

constexpr double kUnitInterval = 1.0 / 4294967295.0;

// ---- Internal helpers ----------------------------------------------------

// Table k gives the CRC of byte value i followed by k zero bytes.
constexpr CrcTables BuildTables() {
  CrcTables tables{};
  for (std::uint32_t i = 0; i < kTableBytes; ++i) {
    std::uint32_t value = i;
    for (int bit = 0; bit < 8; ++bit) value = (value & 1u) ? (value >> 1) ^ kReflectedPolynomial : value >> 1;
    tables[0][i] = value;
  }
  for (int k = 1; k < kSliceWidth; ++k) {
    for (int i = 0; i < kTableBytes; ++i) {
      const std::uint32_t previous = tables[k - 1][i];
      tables[k][i] = (previous >> 8) ^ tables[0][previous & 0xFFu];
    }
  }
  return tables;
}

constexpr CrcTables kTables = BuildTables();

// Reads four bytes as a little-endian word.
inline std::uint32_t LoadLittleEndian32(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Runs the raw (not inverted) CRC register over bytes, sixteen at a time through the tables.
std::uint32_t UpdateWithTables(std::uint32_t crc, const unsigned char* bytes, std::size_t length) {
  while (length >= kSliceWidth) {
    crc ^= LoadLittleEndian32(bytes);
    crc = kTables[15][crc & 0xFFu] ^ kTables[14][(crc >> 8) & 0xFFu] ^ kTables[13][(crc >> 16) & 0xFFu] ^
          kTables[12][crc >> 24] ^ kTables[11][bytes[4]] ^ kTables[10][bytes[5]] ^ kTables[9][bytes[6]] ^
          kTables[8][bytes[7]] ^ kTables[7][bytes[8]] ^ kTables[6][bytes[9]] ^ kTables[5][bytes[10]] ^
          kTables[4][bytes[11]] ^ kTables[3][bytes[12]] ^ kTables[2][bytes[13]] ^ kTables[1][bytes[14]] ^
          kTables[0][bytes[15]];
    bytes += kSliceWidth;
    length -= kSliceWidth;
  }
  while (length--) crc = kTables[0][(crc ^ *bytes++) & 0xFFu] ^ (crc >> 8);
  return crc;
}

#if TSX_CRC_CARRYLESS

constexpr std::size_t kFoldLane = 16;    // one 128-bit lane
constexpr std::size_t kFoldBlock = 64;   // four lanes folded in parallel
constexpr std::size_t kWideBlock = 256;  // four 512-bit registers of four lanes each

// Folding constants for the reflected polynomial, x^(d+32) and x^(d-32) mod P for a fold
// distance d of 16, 4 and 1 lanes; x^64 mod P; P with its Barrett quotient.
alignas(16) constexpr std::uint64_t kFoldBy16[2] = {0x011542778Au, 0x01322D1430u};
alignas(16) constexpr std::uint64_t kFoldBy4[2] = {0x0154442BD4u, 0x01C6E41596u};
alignas(16) constexpr std::uint64_t kFoldBy1[2] = {0x01751997D0u, 0x00CCAA009Eu};
alignas(16) constexpr std::uint64_t kFold64[2] = {0x0163CD6124u, 0};
alignas(16) constexpr std::uint64_t kBarrett[2] = {0x01DB710641u, 0x01F7011641u};

#define TSX_TARGET_CLMUL __attribute__((target("pclmul,sse2")))
#define TSX_TARGET_WIDE_CLMUL __attribute__((target("avx512f,vpclmulqdq,pclmul,sse2")))

// Loads a pair of 64-bit folding constants.
TSX_TARGET_CLMUL inline __m128i LoadConstants(const std::uint64_t (&pair)[2]) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(pair));
}

// Loads sixteen bytes from any address.
TSX_TARGET_CLMUL inline __m128i LoadLane(const unsigned char* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// Folds one 128-bit lane forward over the next sixteen bytes.
TSX_TARGET_CLMUL inline __m128i FoldLane(__m128i lane, __m128i constants, __m128i next) {
  const __m128i low = _mm_clmulepi64_si128(lane, constants, 0x00);
  const __m128i high = _mm_clmulepi64_si128(lane, constants, 0x11);
  return _mm_xor_si128(_mm_xor_si128(high, low), next);
}

// Folds a lane over the remaining whole 16-byte pieces and reduces it to the raw CRC register.
TSX_TARGET_CLMUL std::uint32_t FinishFold(__m128i folded, const unsigned char* bytes, std::size_t length) {
  const __m128i by1 = LoadConstants(kFoldBy1);
  while (length >= kFoldLane) {
    folded = FoldLane(folded, by1, LoadLane(bytes));
    bytes += kFoldLane;
    length -= kFoldLane;
  }

  // 128 bits down to 64.
  const __m128i lowWordMask = _mm_setr_epi32(~0, 0, ~0, 0);
  folded = _mm_xor_si128(_mm_srli_si128(folded, 8), _mm_clmulepi64_si128(folded, by1, 0x10));
  const __m128i fold64 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kFold64));
  folded = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(folded, lowWordMask), fold64, 0x00),
                         _mm_srli_si128(folded, 4));

  // Barrett reduction to 32 bits.
  const __m128i barrett = LoadConstants(kBarrett);
  __m128i quotient = _mm_clmulepi64_si128(_mm_and_si128(folded, lowWordMask), barrett, 0x10);
  quotient = _mm_clmulepi64_si128(_mm_and_si128(quotient, lowWordMask), barrett, 0x00);
  folded = _mm_xor_si128(folded, quotient);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(folded, 4)));
}

// Runs the raw CRC register over a multiple of 16 bytes (at least 64), four lanes at a time.
TSX_TARGET_CLMUL std::uint32_t UpdateWithCarrylessFold(std::uint32_t crc, const unsigned char* bytes,
                                                       std::size_t length) {
  __m128i lane1 = _mm_xor_si128(LoadLane(bytes), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i lane2 = LoadLane(bytes + 16);
  __m128i lane3 = LoadLane(bytes + 32);
  __m128i lane4 = LoadLane(bytes + 48);
  bytes += kFoldBlock;
  length -= kFoldBlock;

  const __m128i by4 = LoadConstants(kFoldBy4);
  while (length >= kFoldBlock) {
    lane1 = FoldLane(lane1, by4, LoadLane(bytes));
    lane2 = FoldLane(lane2, by4, LoadLane(bytes + 16));
    lane3 = FoldLane(lane3, by4, LoadLane(bytes + 32));
    lane4 = FoldLane(lane4, by4, LoadLane(bytes + 48));
    bytes += kFoldBlock;
    length -= kFoldBlock;
  }

  const __m128i by1 = LoadConstants(kFoldBy1);
  __m128i folded = FoldLane(lane1, by1, lane2);
  folded = FoldLane(folded, by1, lane3);
  folded = FoldLane(folded, by1, lane4);
  return FinishFold(folded, bytes, length);
}

// A pair of folding constants repeated in all four lanes of a 512-bit register.
TSX_TARGET_WIDE_CLMUL inline __m512i RepeatConstants(const std::uint64_t (&pair)[2]) {
  const auto low = static_cast<long long>(pair[0]);
  const auto high = static_cast<long long>(pair[1]);
  return _mm512_set_epi64(high, low, high, low, high, low, high, low);
}

// One 128-bit lane of a 512-bit register.
template <int kLane>
TSX_TARGET_WIDE_CLMUL inline __m128i LaneOf(__m512i wide) {
  constexpr __mmask8 kWholeLane = 0xF;
  return _mm512_maskz_extracti32x4_epi32(kWholeLane, wide, kLane);
}

// Folds four 128-bit lanes at once forward over the next 64 bytes.
TSX_TARGET_WIDE_CLMUL inline __m512i FoldWide(__m512i lanes, __m512i constants, __m512i next) {
  const __m512i low = _mm512_clmulepi64_epi128(lanes, constants, 0x00);
  const __m512i high = _mm512_clmulepi64_epi128(lanes, constants, 0x11);
  constexpr int kThreeWayXor = 0x96;
  return _mm512_ternarylogic_epi64(low, high, next, kThreeWayXor);
}

// Runs the raw CRC register over a multiple of 16 bytes (at least 256), sixteen lanes at a time.
TSX_TARGET_WIDE_CLMUL std::uint32_t UpdateWithWideFold(std::uint32_t crc, const unsigned char* bytes,
                                                       std::size_t length) {
  __m512i wide1 = _mm512_xor_si512(_mm512_loadu_si512(bytes),
                                   _mm512_zextsi128_si512(_mm_cvtsi32_si128(static_cast<int>(crc))));
  __m512i wide2 = _mm512_loadu_si512(bytes + 64);
  __m512i wide3 = _mm512_loadu_si512(bytes + 128);
  __m512i wide4 = _mm512_loadu_si512(bytes + 192);
  bytes += kWideBlock;
  length -= kWideBlock;

  const __m512i by16 = RepeatConstants(kFoldBy16);
  while (length >= kWideBlock) {
    wide1 = FoldWide(wide1, by16, _mm512_loadu_si512(bytes));
    wide2 = FoldWide(wide2, by16, _mm512_loadu_si512(bytes + 64));
    wide3 = FoldWide(wide3, by16, _mm512_loadu_si512(bytes + 128));
    wide4 = FoldWide(wide4, by16, _mm512_loadu_si512(bytes + 192));
    bytes += kWideBlock;
    length -= kWideBlock;
  }

  const __m512i by4 = RepeatConstants(kFoldBy4);
  __m512i wide = FoldWide(wide1, by4, wide2);
  wide = FoldWide(wide, by4, wide3);
  wide = FoldWide(wide, by4, wide4);

  const __m128i by1 = LoadConstants(kFoldBy1);
  __m128i folded = FoldLane(LaneOf<0>(wide), by1, LaneOf<1>(wide));
  folded = FoldLane(folded, by1, LaneOf<2>(wide));
  folded = FoldLane(folded, by1, LaneOf<3>(wide));
  return FinishFold(folded, bytes, length);
}

#undef TSX_TARGET_CLMUL
#undef TSX_TARGET_WIDE_CLMUL

// True when this processor can run the four-lane folding.
bool HasCarrylessMultiply() {
  static const bool available = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
  return available;
}

// True when this processor (and its operating system) can run the sixteen-lane folding.
bool HasWideCarrylessMultiply() {
  static const bool available = HasCarrylessMultiply() && __builtin_cpu_supports("avx512f") &&
                                __builtin_cpu_supports("vpclmulqdq");
  return available;
}

#endif

// Runs the raw CRC register over bytes with the fastest method this processor has.
std::uint32_t UpdateRaw(std::uint32_t crc, const unsigned char* bytes, std::size_t length) {
#if TSX_CRC_CARRYLESS
  if (length >= kFoldBlock && HasCarrylessMultiply()) {
    const std::size_t folded = length & ~(kFoldLane - 1);
    crc = (folded >= kWideBlock && HasWideCarrylessMultiply()) ? UpdateWithWideFold(crc, bytes, folded)
                                                              : UpdateWithCarrylessFold(crc, bytes, folded);
    bytes += folded;
    length -= folded;
  }
#endif
  return UpdateWithTables(crc, bytes, length);
}

// Closes a descriptor when the owner goes out of scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
  ~FileDescriptor() {
    if (descriptor_ >= 0) tsx::platform::CloseFile(descriptor_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return descriptor_; }

 private:
  int descriptor_;
};

}  // namespace

// ---- Public interface ----------------------------------------------------

namespace tsx::checksum {

// Continues a CRC-32 over more bytes.
std::uint32_t Crc32Update(std::uint32_t crc, const void* data, std::size_t length) {
  if (!data || length == 0) return crc;
  return ~UpdateRaw(~crc, static_cast<const unsigned char*>(data), length);
}

}  // namespace tsx::checksum

// The CRC-32 of that many bytes; 0 when the length is 0 or less.
unsigned int Tessarix_Main::CRC32(const char* data, int length) {
  if (!data || length <= 0) return 0;
  return tsx::checksum::Crc32Update(0, data, static_cast<std::size_t>(length));
}

// The CRC-32 of a whole file; 0 when it cannot be opened for reading and writing or read.
unsigned int Tessarix_Main::CRC32(const char* fileName) {
  if (!fileName) return 0;
  const FileDescriptor file(tsx::platform::OpenReadWrite(fileName, false));
  if (file.get() < 0) return 0;
  long long remaining = tsx::platform::FileLength(file.get());
  if (remaining < 0) return 0;

  std::vector<unsigned char> chunk(static_cast<std::size_t>(std::min<long long>(remaining, kFileChunk)));
  std::uint32_t crc = 0;
  while (remaining > 0) {
    const auto wanted = static_cast<std::size_t>(std::min<long long>(remaining, kFileChunk));
    const long long got = tsx::platform::ReadFromFile(file.get(), chunk.data(), wanted);
    if (got < 0) return 0;
    if (got == 0) break;  // the file shrank while being read: checksum what is there
    crc = tsx::checksum::Crc32Update(crc, chunk.data(), static_cast<std::size_t>(got));
    remaining -= got;
  }
  return crc;
}

// Seeds the generator; the same seed gives the same sequence.
void Tessarix_Main::RandSeed(unsigned int seed) { IInternal->generator.Seed(seed); }

// The next uniformly distributed 32-bit number (seeding with 5489 if never seeded).
Uint32 Tessarix_Main::Rand() { return IInternal->generator.Next(); }

// A random number in [0, 1], both ends included.
double Tessarix_Main::RandReal() { return Rand() * kUnitInterval; }
