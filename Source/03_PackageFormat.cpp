// 03_PackageFormat.cpp - the bytes of a DPF package: the Blowfish cipher with this format's
// byte order and key schedule, the package key, header records and block headers, the
// storage methods, the check value and the scan for block signatures.
//
// Depends on: the CRC-32 helper (internal/checksum.h), the clock seam (filler seed),
// the platform layer (file reads, local time), libucl.
// Build settings: TSX_DPF_KEY (32 hex digits), TSX_DPF_KEY_MASK, TSX_DPF_SCRAMBLE.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include <ucl/ucl.h>

#include "internal/blowfish_pi.h"
#include "internal/checksum.h"
#include "internal/clock.h"
#include "internal/dpf.h"
#include "internal/little_endian.h"
#include "platform/platform.h"
#include "tessarix/packages.h"

namespace tsx::dpf {

// ---- Types and constants -------------------------------------------------

namespace {

constexpr int kRounds = 16;
constexpr int kPArraySize = kRounds + 2;
constexpr std::size_t kMaxKeyLength = 56;

constexpr int kPackageKeySize = 16;
constexpr int kCompressionLevel = 6;
constexpr std::size_t kDecoderSpareBytes = 8;

constexpr std::uint32_t kReflectedPolynomial = 0xEDB88320u;
constexpr std::uint32_t kPolynomialOne = 0x80000000u;  // x^0 in reflected order

constexpr std::size_t kFirstScanRead = kBlockPrefixSize;
constexpr std::size_t kScanChunk = 64 * 1024;
constexpr long long kCrcChunk = 1024 * 1024;

// Value of one hexadecimal digit, or -1.
constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// True when the text is exactly 32 hexadecimal digits.
template <std::size_t N>
constexpr bool IsKeyText(const char (&text)[N]) {
  if (N != 2 * kPackageKeySize + 1) return false;
  for (std::size_t i = 0; i + 1 < N; ++i)
    if (HexDigit(text[i]) < 0) return false;
  return true;
}

// The package key as the library keeps it: each byte XOR the mask.
template <std::size_t N>
constexpr std::array<unsigned char, kPackageKeySize> MaskKey(const char (&text)[N], unsigned mask) {
  std::array<unsigned char, kPackageKeySize> key{};
  for (int i = 0; i < kPackageKeySize; ++i)
    key[i] = static_cast<unsigned char>(((HexDigit(text[2 * i]) << 4) | HexDigit(text[2 * i + 1])) ^ mask);
  return key;
}

static_assert(IsKeyText(TSX_DPF_KEY), "TSX_DPF_KEY must be 32 hexadecimal digits (16 key bytes)");
static_assert((TSX_DPF_KEY_MASK) >= 0 && (TSX_DPF_KEY_MASK) <= 0xFF, "TSX_DPF_KEY_MASK must be one byte");
static_assert((TSX_DPF_SCRAMBLE) >= 0 && (TSX_DPF_SCRAMBLE) <= 0xFF, "TSX_DPF_SCRAMBLE must be one byte");

constexpr unsigned char kKeyMask = static_cast<unsigned char>(TSX_DPF_KEY_MASK);
constexpr std::array<unsigned char, kPackageKeySize> kMaskedPackageKey = MaskKey(TSX_DPF_KEY, kKeyMask);
constexpr unsigned char kScrambleByte = static_cast<unsigned char>(TSX_DPF_SCRAMBLE);

constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// ---- Internal helpers ----------------------------------------------------

// The key byte read as a signed 8-bit value and widened with its sign.
constexpr std::uint32_t SignExtended(unsigned char byte) {
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(byte)));
}

// Product of two polynomials modulo the CRC-32 polynomial (reflected bit order).
std::uint32_t MultiplyModPolynomial(std::uint32_t a, std::uint32_t b) {
  std::uint32_t product = 0;
  for (std::uint32_t bit = kPolynomialOne; bit != 0; bit >>= 1) {
    if (a & bit) product ^= b;
    b = (b & 1u) ? (b >> 1) ^ kReflectedPolynomial : b >> 1;
  }
  return product;
}

// x raised to 8 * byteCount, modulo the CRC-32 polynomial: the effect of that many zero bytes.
std::uint32_t ZeroBytesOperator(std::uint64_t byteCount) {
  std::uint32_t result = kPolynomialOne;
  std::uint32_t square = kPolynomialOne >> 8;  // x^8: one zero byte
  for (; byteCount != 0; byteCount >>= 1) {
    if (byteCount & 1u) result = MultiplyModPolynomial(square, result);
    square = MultiplyModPolynomial(square, square);
  }
  return result;
}

}  // namespace

// ---- Public interface ----------------------------------------------------

// ---- Cipher ----

// A cipher holding the published start values, not yet keyed.
Blowfish::Blowfish() {
  std::copy(std::begin(kPiPArray), std::end(kPiPArray), p_);
  for (int box = 0; box < 4; ++box) std::copy(std::begin(kPiSBoxes[box]), std::end(kPiSBoxes[box]), s_[box]);
}

// Forgets the key-dependent tables.
Blowfish::~Blowfish() {
  WipeSecret(p_, sizeof p_);
  WipeSecret(s_, sizeof s_);
}

// The round function F.
std::uint32_t Blowfish::Round(std::uint32_t half) const {
  return ((s_[0][half >> 24] + s_[1][(half >> 16) & 0xFFu]) ^ s_[2][(half >> 8) & 0xFFu]) + s_[3][half & 0xFFu];
}

// Encrypts one group given as its two halves.
void Blowfish::EncryptHalves(std::uint32_t& left, std::uint32_t& right) const {
  for (int round = 0; round < kRounds; ++round) {
    left ^= p_[round];
    right ^= Round(left);
    std::swap(left, right);
  }
  std::swap(left, right);
  right ^= p_[kRounds];
  left ^= p_[kRounds + 1];
}

// Decrypts one group given as its two halves.
void Blowfish::DecryptHalves(std::uint32_t& left, std::uint32_t& right) const {
  for (int round = kRounds + 1; round > 1; --round) {
    left ^= p_[round];
    right ^= Round(left);
    std::swap(left, right);
  }
  std::swap(left, right);
  right ^= p_[1];
  left ^= p_[0];
}

// Runs the key schedule: the sign-extending word build, then the published replacement.
void Blowfish::SetKey(const unsigned char* key, std::size_t length) {
  length = std::min(length, kMaxKeyLength);
  std::copy(std::begin(kPiPArray), std::end(kPiPArray), p_);
  for (int box = 0; box < 4; ++box) std::copy(std::begin(kPiSBoxes[box]), std::end(kPiSBoxes[box]), s_[box]);
  if (length == 0) return;

  std::size_t next = 0;
  for (int i = 0; i < kPArraySize; ++i) {
    std::uint32_t word = 0;
    for (int k = 0; k < 4; ++k) {
      word = (word << 8) | SignExtended(key[next]);
      next = (next + 1) % length;
    }
    p_[i] ^= word;
  }
  std::uint32_t left = 0, right = 0;
  for (int i = 0; i < kPArraySize; i += 2) {
    EncryptHalves(left, right);
    p_[i] = left;
    p_[i + 1] = right;
  }
  for (auto& box : s_) {
    for (int i = 0; i < 256; i += 2) {
      EncryptHalves(left, right);
      box[i] = left;
      box[i + 1] = right;
    }
  }
}

namespace {

// Runs a cipher step over every whole group of an area in place, halves read little-endian.
template <typename Step>
void ForEachGroup(void* data, std::size_t length, Step step) {
  auto* bytes = static_cast<unsigned char*>(data);
  for (std::size_t at = 0; at + kCipherGroupSize <= length; at += kCipherGroupSize) {
    std::uint32_t left = le::Get32(bytes + at), right = le::Get32(bytes + at + 4);
    step(left, right);
    le::Put32(bytes + at, left);
    le::Put32(bytes + at + 4, right);
  }
}

}  // namespace

// Encrypts every whole group of an area in place.
void Blowfish::Encrypt(void* data, std::size_t length) const {
  ForEachGroup(data, length, [this](std::uint32_t& left, std::uint32_t& right) { EncryptHalves(left, right); });
}

// Decrypts every whole group of an area in place.
void Blowfish::Decrypt(void* data, std::size_t length) const {
  ForEachGroup(data, length, [this](std::uint32_t& left, std::uint32_t& right) { DecryptHalves(left, right); });
}

// Keys a cipher with the package key; the plain key lives only for the schedule.
void KeyWithPackageKey(Blowfish& cipher) {
  unsigned char key[kPackageKeySize];
  for (int i = 0; i < kPackageKeySize; ++i) key[i] = static_cast<unsigned char>(kMaskedPackageKey[i] ^ kKeyMask);
  cipher.SetKey(key, sizeof key);
  WipeSecret(key, sizeof key);
}

// The scramble byte of storage method 2.
unsigned char ScrambleByte() { return kScrambleByte; }

// Overwrites secret bytes so that the compiler cannot drop the write.
void WipeSecret(void* data, std::size_t length) {
  volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
  for (std::size_t i = 0; i < length; ++i) bytes[i] = 0;
}

// ---- Header record and block header ----

// The current local time as asctime writes it ("Sun Sep  9 16:00:15 2006"), no newline.
std::string AsciiTime() {
  platform::DateTime now{};
  if (!platform::LocalTime(static_cast<long long>(std::time(nullptr)), &now)) return std::string();
  char text[header::kDateSize];
  std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", kWeekdays[now.weekday % 7],
                kMonths[now.month % 12], now.day, now.hour, now.minute, now.second, now.year);
  return text;
}

// Starts a plain header record: everything zero but the last-modified date and a newly
// drawn filler; the caller fills copyright and creation date.
void BuildHeaderRecord(unsigned char record[kHeaderRecordSize], const std::string& now) {
  std::memset(record, 0, kHeaderRecordSize);
  std::strncpy(reinterpret_cast<char*>(record + header::kModified), now.c_str(), header::kDateSize - 1);
  std::srand(clock::Ticks());
  for (int i = 0; i < header::kFillerSize; ++i)
    record[header::kFiller + i] = static_cast<unsigned char>(std::rand() % header::kFillerModulus);
}

// Plain block header from a record's name, type, method and sizes.
void PackBlockHeader(const DPF_BlockData& record, unsigned char header[kBlockHeaderSize]) {
  std::memset(header, 0, kBlockHeaderSize);
  std::memcpy(header + block::kName, record.name, strnlen(record.name, block::kNameSize - 1));
  std::memcpy(header + block::kType, record.type, strnlen(record.type, block::kTypeSize - 1));
  header[block::kMethod] = record.storedmethod;
  le::Put32(header + block::kSize, record.size);
  le::Put32(header + block::kPackedSize, record.size_packed);
}

// Name, type, method and sizes of a plain block header, with a null `data`.
void UnpackBlockHeader(const unsigned char header[kBlockHeaderSize], DPF_BlockData* record) {
  std::memcpy(record->name, header + block::kName, block::kNameSize);
  record->name[block::kNameSize - 1] = '\0';
  std::memcpy(record->type, header + block::kType, block::kTypeSize);
  record->type[block::kTypeSize - 1] = '\0';
  record->storedmethod = header[block::kMethod];
  record->size = le::Get32(header + block::kSize);
  record->size_packed = le::Get32(header + block::kPackedSize);
  record->data = nullptr;
}

// True when a header names that block (exact, case-sensitive, bounded by the fields).
bool HeaderMatches(const unsigned char header[kBlockHeaderSize], const char* name, const char* type) {
  return std::strncmp(reinterpret_cast<const char*>(header + block::kName), name, block::kNameSize) == 0 &&
         std::strncmp(reinterpret_cast<const char*>(header + block::kType), type, block::kTypeSize) == 0;
}

// True when the header's type is "DELETED".
bool HeaderIsDeleted(const unsigned char header[kBlockHeaderSize]) {
  return std::strncmp(reinterpret_cast<const char*>(header + block::kType), kDeletedType, block::kTypeSize) == 0;
}

// ---- Storage methods ----

// Compresses with UCL NRV2B at level 6 into a buffer of the compressor's worst case.
bool Compress(const unsigned char* data, std::uint32_t size, std::vector<unsigned char>& packed) {
  if (size > kMaxUnpackedSize) return false;
  const std::size_t capacity = std::size_t{size} + size / 8 + 256;
  packed.assign(capacity, 0);
  ucl_uint packedLength = static_cast<ucl_uint>(capacity);
  static const unsigned char kNoInput = 0;
  const int result = ucl_nrv2b_99_compress(size ? data : &kNoInput, size, packed.data(), &packedLength, nullptr,
                                           kCompressionLevel, nullptr, nullptr);
  if (result != UCL_E_OK || packedLength > capacity) return false;
  packed.resize(packedLength);
  return true;
}

// Decompresses into at most `capacity` bytes; the bounds-checking decoder never writes past
// them and reads at most a byte past the stream, into the spare bytes added here.
DecodeResult Decompress(std::vector<unsigned char>& packed, std::uint32_t packedSize, unsigned char* out,
                        std::uint32_t capacity, std::uint32_t size) {
  if (packed.size() < packedSize) return DecodeResult::kBroken;
  packed.resize(std::size_t{packedSize} + kDecoderSpareBytes, 0);
  ucl_uint outLength = capacity;
  const int result = ucl_nrv2b_decompress_safe_8(packed.data(), packedSize, out, &outLength, nullptr);
  if (result == UCL_E_OUTPUT_OVERRUN) return DecodeResult::kOutputTooSmall;
  return result == UCL_E_OK && outLength == size ? DecodeResult::kDecoded : DecodeResult::kBroken;
}

// XORs every byte with the scramble byte. Blocks of sounds and music run to megabytes, so
// the bulk goes 64 bytes at a time, in the widest registers the processor has.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#endif
void Scramble(unsigned char* data, std::size_t length) {
  using Lanes = unsigned char __attribute__((vector_size(64)));
  std::size_t i = 0;
  for (; i + sizeof(Lanes) <= length; i += sizeof(Lanes)) {
    Lanes lanes;
    std::memcpy(&lanes, data + i, sizeof lanes);
    lanes ^= kScrambleByte;
    std::memcpy(data + i, &lanes, sizeof lanes);
  }
  for (; i < length; ++i) data[i] ^= kScrambleByte;
}

// ---- Check value ----

// The area's CRC-32 after some bytes inside it changed: CRC-32 is affine, so the change
// is the CRC of the difference, carried over the bytes that follow it.
std::uint32_t Crc32AfterChange(std::uint32_t areaCrc, const unsigned char* oldBytes, const unsigned char* newBytes,
                               std::size_t length, std::uint64_t bytesAfter) {
  const std::uint32_t difference =
      checksum::Crc32Update(0, oldBytes, length) ^ checksum::Crc32Update(0, newBytes, length);
  return areaCrc ^ MultiplyModPolynomial(ZeroBytesOperator(bytesAfter), difference);
}

// CRC-32 of a file from an offset to its end, read in large pieces.
bool Crc32OfFile(int descriptor, long long from, std::uint32_t* crc) {
  const long long length = platform::FileLength(descriptor);
  if (length < 0) return false;
  std::vector<unsigned char> chunk(static_cast<std::size_t>(std::clamp<long long>(length - from, 1, kCrcChunk)));
  std::uint32_t value = 0;
  for (long long at = from;;) {
    const long long got = platform::ReadAt(descriptor, at, chunk.data(), chunk.size());
    if (got < 0) return false;
    if (got == 0) break;
    value = checksum::Crc32Update(value, chunk.data(), static_cast<std::size_t>(got));
    at += got;
  }
  *crc = value;
  return true;
}

// ---- Block scan ----

// Scans for the next whole signature from an offset and reads the header after it. Only a
// whole signature counts: B7 bytes too close to the end of the file to start one do not.
ScanStep ScanForBlock(int descriptor, long long from) {
  ScanStep step;
  std::unique_ptr<unsigned char[]> piece;  // left uninitialised: only what was read is looked at
  std::size_t pieceSize = kFirstScanRead;  // most scans find the signature right where they start
  for (long long at = from, allocated = 0;;) {
    if (allocated < static_cast<long long>(pieceSize)) {
      piece.reset(new unsigned char[pieceSize]);
      allocated = static_cast<long long>(pieceSize);
    }
    const long long got = platform::ReadAt(descriptor, at, piece.get(), pieceSize);
    if (got <= 0) {
      step.status = got == 0 ? ScanStatus::kEnd : ScanStatus::kAccessError;
      return step;
    }
    const bool reachesFileEnd = got < static_cast<long long>(pieceSize);
    const unsigned char* begin = piece.get();
    const unsigned char* end = begin + got;
    long long resumeAt = at + got;
    for (auto* lead = static_cast<const unsigned char*>(std::memchr(begin, kSignatureLead, got)); lead;
         lead = static_cast<const unsigned char*>(std::memchr(lead + 1, kSignatureLead, end - lead - 1))) {
      const long long left = end - lead;
      if (left < kBlockPrefixSize && !reachesFileEnd) {
        resumeAt = at + (lead - begin);  // signature and header may run into the next piece
        break;
      }
      if (left >= kSignatureSize && std::memcmp(lead, kBlockSignature, kSignatureSize) == 0) {
        step.signatureOffset = at + (lead - begin);
        step.dataOffset = step.signatureOffset + kBlockPrefixSize;
        const long long headerBytes = std::min<long long>(left - kSignatureSize, kBlockHeaderSize);
        std::memcpy(step.header, lead + kSignatureSize, static_cast<std::size_t>(headerBytes));
        if (headerBytes == kBlockHeaderSize) step.status = ScanStatus::kFound;
        else step.status = headerBytes == 0 ? ScanStatus::kNoHeader : ScanStatus::kShortHeader;
        return step;
      }
    }
    at = resumeAt;
    pieceSize = std::min(pieceSize * 4, kScanChunk);
  }
}

// ---- Found blocks ----

// The block whose plain header lies at that signature offset.
FoundBlock FoundBlock::At(long long signatureOffset, const unsigned char plainHeader[kBlockHeaderSize]) {
  FoundBlock found;
  std::memcpy(found.header, plainHeader, kBlockHeaderSize);
  found.signatureOffset = signatureOffset;
  found.dataOffset = signatureOffset + kBlockPrefixSize;
  found.method = plainHeader[block::kMethod];
  found.size = le::Get32(plainHeader + block::kSize);
  found.packedSize = le::Get32(plainHeader + block::kPackedSize);
  return found;
}

// True when the block is marked deleted.
bool FoundBlock::IsDeleted() const { return HeaderIsDeleted(header); }

// ---- Flushing ----

namespace {
CommitFunction installedCommit = nullptr;
}  // namespace

// Installs a flush function (null: the platform's); the one it replaces.
CommitFunction SetCommitFunction(CommitFunction commit) {
  const CommitFunction previous = installedCommit;
  installedCommit = commit;
  return previous;
}

// Flushes a package file through the installed function; 0 on success.
int CommitPackageFile(int descriptor) {
  return installedCommit ? installedCommit(descriptor) : platform::CommitFile(descriptor);
}

}  // namespace tsx::dpf
