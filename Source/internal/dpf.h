// dpf.h - the DPF package format (layout, cipher, storage methods, block scan) and the
// package manager's private record.
//
// Shared by 03_PackageFormat.cpp (the bytes of a package), 03_Packages.cpp (the manager)
// and 03_Protection.cpp (passwords, protected copies).

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "../platform/platform.h"
#include "../tessarix/packages.h"

namespace tsx::dpf {

// ---- Layout ------------------------------------------------------------------

constexpr int kTagSize = 8;
constexpr int kHeaderRecordSize = 512;
constexpr long long kHeaderRecordOffset = kTagSize;
constexpr long long kBlockAreaStart = kTagSize + kHeaderRecordSize;  // 520
constexpr int kSignatureSize = 16;
constexpr int kBlockHeaderSize = 64;
constexpr int kBlockPrefixSize = kSignatureSize + kBlockHeaderSize;  // signature + header
constexpr int kCipherGroupSize = 8;

constexpr unsigned char kSignatureLead = 0xB7;
inline constexpr unsigned char kBlockSignature[kSignatureSize] = {
    0xB7, 0xAE, 0xCE, 'B', 'l', 'o', 'c', 'k', '-', 'D', 'a', 't', 'a', 0xCE, 0xAF, 0xB7};

inline constexpr char kTagMagic[] = "DPFv";
constexpr int kTagMagicSize = 4;
constexpr int kTagVersionOffset = 4;
inline constexpr char kCurrentTag[kTagSize] = {'D', 'P', 'F', 'v', '4', '.', '0', '\0'};

// Fields of the header record, as it reads after decryption.
namespace header {
constexpr int kCopyright = 0, kCopyrightSize = 29;
constexpr int kCreated = 29, kDateSize = 32;
constexpr int kModified = 61;
constexpr int kProtected = 93;
constexpr int kCheckValue = 96;
constexpr int kFiller = 100, kFillerSize = 410;
constexpr int kFillerModulus = 255;
}  // namespace header

// Fields of a block header.
namespace block {
constexpr int kName = 0, kNameSize = TSX_DPF_NAME_SIZE;
constexpr int kType = 32, kTypeSize = TSX_DPF_TYPE_SIZE;
constexpr int kMethod = 40;
constexpr int kSize = 44;
constexpr int kPackedSize = 48;
}  // namespace block

inline constexpr char kDeletedType[] = TSX_DPF_DELETED_TYPE;
constexpr char kDeletedNameMark = '?';

// Largest `size` a compressed block may declare; a larger one is refused, so a damaged
// size field cannot make the loader ask for gigabytes.
constexpr std::uint32_t kMaxUnpackedSize = 1u << 30;

// The length of a data area: the stored bytes rounded up to whole cipher groups.
constexpr std::uint64_t PaddedSize(std::uint64_t packedSize) {
  return (packedSize + kCipherGroupSize - 1) / kCipherGroupSize * kCipherGroupSize;
}

// ---- Cipher --------------------------------------------------------------------

// Blowfish in ECB mode with this format's byte order (little-endian halves) and its
// sign-extending key schedule.
class Blowfish {
 public:
  Blowfish();
  ~Blowfish();
  Blowfish(const Blowfish&) = delete;
  Blowfish& operator=(const Blowfish&) = delete;

  // Runs the key schedule with 1 to 56 key bytes.
  void SetKey(const unsigned char* key, std::size_t length);
  // One group as two halves.
  void EncryptHalves(std::uint32_t& left, std::uint32_t& right) const;
  void DecryptHalves(std::uint32_t& left, std::uint32_t& right) const;
  // Every whole 8-byte group of an area, in place.
  void Encrypt(void* data, std::size_t length) const;
  void Decrypt(void* data, std::size_t length) const;

 private:
  std::uint32_t Round(std::uint32_t half) const;
  std::uint32_t p_[18];
  std::uint32_t s_[4][256];
};

// Keys a cipher with the package key of this build (unmasked only for the schedule).
void KeyWithPackageKey(Blowfish& cipher);

// The scramble byte of storage method 2.
unsigned char ScrambleByte();

// Overwrites secret bytes so that the compiler cannot drop the write.
void WipeSecret(void* data, std::size_t length);

// ---- Header record and block header -----------------------------------------------

// The current local time as the C library's asctime writes it, without the newline.
std::string AsciiTime();

// Starts a plain header record: everything zero but the last-modified date and a newly
// drawn filler (the generator seeded with the tick count); the caller fills copyright and
// creation date.
void BuildHeaderRecord(unsigned char record[kHeaderRecordSize], const std::string& now);

// Plain block header from a record's name, type, method and sizes.
void PackBlockHeader(const DPF_BlockData& record, unsigned char header[kBlockHeaderSize]);

// Name, type, method and sizes of a plain block header; `data` is set to null and name
// and type always end in a zero.
void UnpackBlockHeader(const unsigned char header[kBlockHeaderSize], DPF_BlockData* record);

// True when a header names that block (exact, case-sensitive, bounded by the fields).
bool HeaderMatches(const unsigned char header[kBlockHeaderSize], const char* name, const char* type);

// True when the header's type is "DELETED".
bool HeaderIsDeleted(const unsigned char header[kBlockHeaderSize]);

// ---- Storage methods -------------------------------------------------------------

// Compresses with UCL NRV2B at level 6; false when the compressor fails.
bool Compress(const unsigned char* data, std::uint32_t size, std::vector<unsigned char>& packed);

enum class DecodeResult { kDecoded, kOutputTooSmall, kBroken };

// Decompresses into `out` (room for `capacity` bytes) from the first packedSize bytes of
// `packed`: kDecoded when the stream decodes cleanly to exactly `size` bytes, kOutputTooSmall
// when it runs past `capacity`, kBroken otherwise. The decoder may look a byte past the end
// of its input before it notices the end, so the buffer gets zeroed spare bytes behind it.
DecodeResult Decompress(std::vector<unsigned char>& packed, std::uint32_t packedSize, unsigned char* out,
                        std::uint32_t capacity, std::uint32_t size);

// XORs every byte with the scramble byte (its own inverse).
void Scramble(unsigned char* data, std::size_t length);

// ---- Check value -------------------------------------------------------------------

// The CRC-32 of a whole area after `length` bytes inside it changed from oldBytes to
// newBytes, with `bytesAfter` bytes following them, from the CRC-32 it had before.
std::uint32_t Crc32AfterChange(std::uint32_t areaCrc, const unsigned char* oldBytes,
                               const unsigned char* newBytes, std::size_t length, std::uint64_t bytesAfter);

// CRC-32 of a file from an offset to its end; false on a read error.
bool Crc32OfFile(int descriptor, long long from, std::uint32_t* crc);

// ---- Block scan ----------------------------------------------------------------------

enum class ScanStatus { kFound, kEnd, kAccessError, kShortHeader, kNoHeader };

// Result of one step of the block scan.
struct ScanStep {
  ScanStatus status = ScanStatus::kEnd;
  long long signatureOffset = 0;  // where the signature starts
  long long dataOffset = 0;       // start of the data area (right after the header)
  unsigned char header[kBlockHeaderSize] = {};  // as stored (still encrypted if protected)
};

// Scans from an offset for the next whole block signature and reads the header after it.
ScanStep ScanForBlock(int descriptor, long long from);

// A block that a search or a walk found: its plain header, where it lies and how it is
// packed. Operations on one block take this value rather than the manager's find cursor.
struct FoundBlock {
  unsigned char header[kBlockHeaderSize] = {};  // plain
  long long signatureOffset = 0;
  long long dataOffset = 0;  // right after the header
  Uint8 method = 0;
  std::uint32_t size = 0;
  std::uint32_t packedSize = 0;

  // The block whose plain header lies at that signature offset.
  static FoundBlock At(long long signatureOffset, const unsigned char plainHeader[kBlockHeaderSize]);
  bool IsDeleted() const;
};

enum FindResult { kNotFound = 0, kFound = 1, kAccessError = 2 };

// What a search or one step of a walk gives: the result code of FindFirst/FindNext/Search
// and, with kFound, the block.
struct Lookup {
  int result = kNotFound;
  std::optional<FoundBlock> block;
};

// ---- Flushing --------------------------------------------------------------------------

// The flush to disk that ends every change of a package; tests put failing ones in its place.
using CommitFunction = int (*)(int descriptor);

// Installs a flush function (null: the platform's); the one it replaces.
CommitFunction SetCommitFunction(CommitFunction commit);

// Flushes a package file through the installed function; 0 on success.
int CommitPackageFile(int descriptor);

}  // namespace tsx::dpf

// ---- The package manager's private record ------------------------------------

// Where a handle's package keeps its blocks, in the order the scan finds them.
struct DpfBlockIndex {
  struct Entry {
    long long signatureOffset;
    unsigned char header[tsx::dpf::kBlockHeaderSize];  // plain
  };
  bool complete = false;  // the scan reached the end of the file without an error
  tsx::platform::FileStampInfo stamp;  // the file as the index shows it
  std::vector<Entry> entries;
  std::unordered_map<std::string, std::size_t> firstByKey;  // type + '\0' + name -> entry
};

struct scInternalStuffDPF {
  static constexpr int kHandleSlots = TSX_DPF_MAX_OPEN + 1;
  static constexpr int kVerifiedSlots = 32;
  static constexpr int kVerifiedUsable = 31;
  static constexpr int kPathSize = 256;

  tsx::dpf::Blowfish headerCipher;
  tsx::dpf::Blowfish passwordCipher;

  struct HandleEntry {
    int descriptor = -1;
    int handle = 0;  // 0: free
    unsigned char protectedFlag = 0;
    std::unique_ptr<DpfBlockIndex> index;
  } handles[kHandleSlots];

  struct VerifiedPackage {
    char path[kPathSize] = {};
    long long length = 0;  // 0: free
  } verified[kVerifiedSlots];

  // Indexes of packages closed lately, taken up again when the same unchanged file is
  // opened anew (the block-owning classes open, load one block and close every time).
  static constexpr int kParkedIndexes = 8;
  std::unique_ptr<DpfBlockIndex> parked[kParkedIndexes];
  int nextParked = 0;

  int handleCounter = 0;

  // Working copies; one spare zero byte each so their texts always end.
  char tag[tsx::dpf::kTagSize + 1] = {};
  unsigned char headerRecord[tsx::dpf::kHeaderRecordSize + 1] = {};
  unsigned char blockHeader[tsx::dpf::kBlockHeaderSize] = {};

  unsigned char password[TSX_DPF_PASSWORD_MAX] = {};
  Uint8 passwordLength = 0;
  bool runPasswordActive = false;  // a Protect/UnProtect run supplies its own password

  long long cursorPosition = 0;
  Uint32 cursorPackedSize = 0;

  char accessMode = 0;
  Uint32 compactPauseMs = 10;  // the wait after each block Compact copies

  std::vector<unsigned char> scratch;  // stored form of the block being loaded

  ~scInternalStuffDPF();
};

// ---- Helpers the manager's files share (03_Packages.cpp) ----------------------------

namespace tsx::dpf {

// Drops every block index the manager keeps (handles' and parked ones).
void ForgetIndexes(scInternalStuffDPF& dpf);

// Walks the blocks of an open package in the current access mode as FindFirst/FindNext do
// (moving the shared cursor with them), handing each found block to `visit`, which answers
// false to stop; the result that ended the walk (0 at the end, 2 on an access error, 1 when
// `visit` stopped it).
int ForEachBlock(scInternalStuffDPF& dpf, int handle, const std::function<bool(const FoundBlock&)>& visit);

// True when the file at that path is open through a handle other than `except` (0: none),
// so that replacing or truncating it would lose what is written through that handle.
bool OpenThroughHandle(const scInternalStuffDPF& dpf, const char* path, int except);

// The path cut at its last '.' (searching back to, not including, the first character)
// followed by the ending; without such a dot, the ending alone.
std::string PathWithEnding(const char* path, const char* ending);

// A file of that name in the directory of the package path.
std::string PathBeside(const char* packagePath, const char* fileName);

// Reads a block's whole data area (size_packed rounded up to 8 bytes); false when the file
// does not hold it all.
bool ReadDataArea(int descriptor, long long offset, std::uint32_t packedSize, std::vector<unsigned char>& area);
// Whether the file holds that whole data area; the same read into a buffer of
// PaddedSize(packedSize) bytes.
bool DataAreaFits(int descriptor, long long offset, std::uint32_t packedSize);
bool ReadDataAreaInto(int descriptor, long long offset, std::uint32_t packedSize, unsigned char* out);

// Reads the 512-byte header record at offset 8 and decrypts it; false on a short read.
bool ReadHeaderRecord(const scInternalStuffDPF& dpf, int descriptor, unsigned char* record);

// The header rewrite: reads the header record, sets last modified and the check value,
// writes it back encrypted and keeps the plain record as the working header.
bool RewriteHeader(scInternalStuffDPF& dpf, int descriptor, std::uint32_t checkValue);

// A package file being written from scratch (protected copies, compacting, conversion):
// tag and header first, then block records whose CRC-32 it keeps. The file is removed
// when the writer goes away unless Finish succeeded.
class PackageWriter {
 public:
  explicit PackageWriter(std::string path);
  ~PackageWriter();
  PackageWriter(const PackageWriter&) = delete;
  PackageWriter& operator=(const PackageWriter&) = delete;

  bool IsOpen() const { return descriptor_ >= 0; }
  const std::string& Path() const { return path_; }
  // Writes the version 4 tag and the plain header record, encrypted with the package key.
  bool WriteTagAndHeader(const scInternalStuffDPF& dpf, const unsigned char record[kHeaderRecordSize]);
  // Appends block-area bytes.
  bool Append(const void* data, std::size_t length);
  // Runs the header rewrite with the check value of everything appended and closes the file.
  bool Finish(scInternalStuffDPF& dpf);

 private:
  std::string path_;
  int descriptor_ = -1;
  long long length_ = 0;
  std::uint32_t crc_ = 0;
  bool kept_ = false;
};

// Converts the version 3 package at that path to version 4 (03_PackageUpgrade.cpp): the
// descriptor of the converted package, its tag read into the working tag, or -1 with the
// version 3 file left as it was.
int UpgradeVersion3(scInternalStuffDPF& dpf, const char* path);

}  // namespace tsx::dpf
