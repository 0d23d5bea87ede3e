// 03_PackageUpgrade.cpp - conversion of a legacy version 3 package to version 4.
//
// The converted package is written to "tmp.dpf" beside the old one; only when it is
// complete does the old file move to "<name>_v3.dpf" (or, when that name is taken, the
// first free "<name>_v3_2.dpf", "<name>_v3_3.dpf", ...) and the new one take its place.
//
// Depends on: 03_PackageFormat (layout, cipher), 03_Packages (writer, header rewrite),
// 02_LogSystem, the platform layer (file access).

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <cerrno>

#include "internal/dpf.h"
#include "internal/little_endian.h"
#include "platform/platform.h"
#include "tessarix/log.h"
#include "tessarix/packages.h"

namespace tsx::dpf {

// ---- Types and constants -------------------------------------------------

namespace {

constexpr std::size_t kMaxPathLength = 250;
constexpr int kV3HeaderSize = 256;
constexpr int kV3CopyrightOffset = 8;
constexpr int kV3CreatedOffset = 37;

constexpr int kV3MarkerSize = 11;
inline constexpr unsigned char kV3Marker[kV3MarkerSize] = {0xB7, 'B', 'l', 'o', 'c', 'k', 'D', 'a', 't', 'a', 0xB7};
constexpr int kV3NameSize = 32;
constexpr int kV3TypeSize = 5;
constexpr int kV3FieldsSize = kV3NameSize + kV3TypeSize + 1 + 4 + 4;  // name, type, method, size, size_packed
constexpr char kV3DeletedType[] = "DELE";

constexpr char kTemporaryName[] = "tmp.dpf";
constexpr char kBackupStem[] = "_v3";
constexpr char kBackupExtension[] = ".dpf";
constexpr int kMaxBackupNumber = 999;
constexpr int kBytesPerKilobyte = 1024;

namespace msg {
constexpr char kCreating[] = "\n \xB7 [IStuffDPF->Update3to4('%s')] Info: creating new DPF v4.0...\n";
constexpr char kMarkerMismatch[] = " \xB7 [IStuffDPF->Update3to4('%s')] Error: header block does not match.\n";
constexpr char kDataCorrupted[] = " \xB7 [IStuffDPF->Update3to4('%s')] Error: data block is corrupted.\n";
constexpr char kIdWriteFailed[] = " \xB7 [IStuffDPF->Update3to4('%s')] Error: new ID block is corrupted.\n";
constexpr char kHeaderWriteFailed[] = " \xB7 [IStuffDPF->Update3to4('%s')] Error: new header block is corrupted.\n";
constexpr char kDataWriteFailed[] = " \xB7 [IStuffDPF->Update3to4('%s')] Error: new data block is corrupted.\n";
constexpr char kImported[] = "   ->  Imported block %d - Name '%s' - Type '%s' - Size %d Kb\n";
constexpr char kTotal[] = "   - Total blocks imported: %d\n";
constexpr char kRenamed[] = "   - Original DPF v3.0 was renamed to %s\n\n";
constexpr char kTemporaryOpen[] = " \xB7 [IStuffDPF->Update3to4('%s')] Error: '%s' is open through a handle.\n";
constexpr char kNoBackupName[] = " \xB7 [IStuffDPF->Update3to4('%s')] Error: no free name to keep the original DPF v3.0.\n";
}  // namespace msg

// ---- Internal helpers ----------------------------------------------------

// A descriptor that closes itself.
class FileGuard {
 public:
  explicit FileGuard(int descriptor) : descriptor_(descriptor) {}
  ~FileGuard() { platform::CloseFile(descriptor_); }
  FileGuard(const FileGuard&) = delete;
  FileGuard& operator=(const FileGuard&) = delete;
  int get() const { return descriptor_; }

 private:
  int descriptor_;
};

// Outcome of copying one version 3 block.
enum class BlockCopy { kCopied, kDropped, kEnd, kFailed };

// A version 3 block translated to version 4: the plain block header and the padded data.
struct Version3Block {
  unsigned char header[kBlockHeaderSize] = {};
  std::vector<unsigned char> data;
};

// Version 4 block header from the version 3 fields (name, type, method, size, size_packed).
void TranslateFields(const unsigned char* fields, unsigned char header[kBlockHeaderSize]) {
  std::memcpy(header + block::kName, fields, kV3NameSize);
  fields += kV3NameSize;
  std::memcpy(header + block::kType, fields, kV3TypeSize);
  fields += kV3TypeSize;
  header[block::kMethod] = *fields++;
  std::memcpy(header + block::kSize, fields, 4);
  std::memcpy(header + block::kPackedSize, fields + 4, 4);
}

// Reads the version 3 block at `offset` and advances `offset` past it; kCopied when it was
// read whole, kEnd at the end of the file, kFailed (with its message, if any) otherwise.
BlockCopy ReadVersion3Block(int oldFile, long long& offset, const char* path, Version3Block& out) {
  unsigned char marker[kV3MarkerSize];
  const long long got = platform::ReadAt(oldFile, offset, marker, kV3MarkerSize);
  if (got == 0) return BlockCopy::kEnd;
  if (got != kV3MarkerSize) return BlockCopy::kFailed;
  if (std::memcmp(marker, kV3Marker, kV3MarkerSize) != 0) {
    ILogSystem.Msg(2, msg::kMarkerMismatch, path);
    return BlockCopy::kFailed;
  }
  unsigned char fields[kV3FieldsSize];
  if (platform::ReadAt(oldFile, offset + kV3MarkerSize, fields, kV3FieldsSize) != kV3FieldsSize)
    return BlockCopy::kFailed;
  TranslateFields(fields, out.header);
  const std::uint32_t packedSize = le::Get32(out.header + block::kPackedSize);

  const long long dataOffset = offset + kV3MarkerSize + kV3FieldsSize;
  const long long length = platform::FileLength(oldFile);
  const bool inFile = length >= dataOffset && packedSize <= static_cast<std::uint64_t>(length - dataOffset);
  if (inFile) out.data.assign(static_cast<std::size_t>(PaddedSize(packedSize)), 0);
  if (!inFile || platform::ReadAt(oldFile, dataOffset, out.data.data(), packedSize) != static_cast<long long>(packedSize)) {
    ILogSystem.Msg(2, msg::kDataCorrupted, path);
    return BlockCopy::kFailed;
  }
  offset = dataOffset + packedSize;
  return BlockCopy::kCopied;
}

// Reads the version 3 block at `offset` and appends it to the new package unless it is
// deleted; advances `offset` past it.
BlockCopy CopyBlock(int oldFile, long long& offset, PackageWriter& writer, const char* path, int count) {
  Version3Block read;
  const BlockCopy status = ReadVersion3Block(oldFile, offset, path, read);
  if (status != BlockCopy::kCopied) return status;
  if (std::strncmp(reinterpret_cast<const char*>(read.header + block::kType), kV3DeletedType, kV3TypeSize) == 0)
    return BlockCopy::kDropped;
  const char* failure = !writer.Append(kBlockSignature, kSignatureSize)      ? msg::kIdWriteFailed
                        : !writer.Append(read.header, kBlockHeaderSize)      ? msg::kHeaderWriteFailed
                        : !writer.Append(read.data.data(), read.data.size()) ? msg::kDataWriteFailed
                                                                             : nullptr;
  if (failure) {
    ILogSystem.Msg(2, failure, path);
    return BlockCopy::kFailed;
  }
  DPF_BlockData shown{};
  UnpackBlockHeader(read.header, &shown);
  ILogSystem.Msg(2, msg::kImported, count, shown.name, shown.type,
                 static_cast<int>(le::Get32(read.header + block::kPackedSize) / kBytesPerKilobyte));
  return BlockCopy::kCopied;
}

// Writes the converted package; the number of blocks imported, or -1.
int WriteConvertedPackage(scInternalStuffDPF& dpf, int oldFile, PackageWriter& writer, const char* path) {
  unsigned char oldHeader[kV3HeaderSize];
  if (platform::ReadAt(oldFile, 0, oldHeader, kV3HeaderSize) != kV3HeaderSize) return -1;
  unsigned char record[kHeaderRecordSize];
  BuildHeaderRecord(record, AsciiTime());
  std::memcpy(record + header::kCopyright, oldHeader + kV3CopyrightOffset, header::kCopyrightSize);
  std::memcpy(record + header::kCreated, oldHeader + kV3CreatedOffset, header::kDateSize);
  if (!writer.IsOpen() || !writer.WriteTagAndHeader(dpf, record)) return -1;

  ILogSystem.Msg(2, msg::kCreating, path);
  int count = 0;
  for (long long offset = kV3HeaderSize;;) {
    switch (CopyBlock(oldFile, offset, writer, path, count + 1)) {
      case BlockCopy::kCopied: ++count; break;
      case BlockCopy::kDropped: break;
      case BlockCopy::kEnd: return writer.Finish(dpf) ? count : -1;
      case BlockCopy::kFailed: return -1;
    }
  }
}

// Moves the version 3 file to "<name>_v3.dpf", or to the first free "<name>_v3_<n>.dpf"
// when that is taken: an existing file is never replaced. The new name, or nothing.
std::optional<std::string> MoveAsideVersion3(const char* path) {
  for (int number = 1; number <= kMaxBackupNumber; ++number) {
    const std::string ending =
        std::string(kBackupStem) + (number == 1 ? std::string() : "_" + std::to_string(number)) + kBackupExtension;
    const std::string backupPath = PathWithEnding(path, ending.c_str());
    const int error = platform::RenameNoReplace(path, backupPath.c_str());
    if (error == 0) return backupPath;
    if (error != EEXIST) return std::nullopt;
  }
  ILogSystem.Msg(2, msg::kNoBackupName, path);
  return std::nullopt;
}

// Puts the converted package at the path and the old file aside; the old file's new name,
// or nothing with both files as they were before (the converted copy removed).
std::optional<std::string> SwapInConverted(const char* path, const std::string& temporaryPath) {
  const std::optional<std::string> backupPath = MoveAsideVersion3(path);
  if (backupPath && platform::ReplaceFile(temporaryPath.c_str(), path) == 0) return backupPath;
  if (backupPath) platform::ReplaceFile(backupPath->c_str(), path);
  platform::RemoveFile(temporaryPath.c_str());
  return std::nullopt;
}

// Where the converted package is written: "tmp.dpf" beside the old one (never the package).
std::string ConversionTemporaryPath(const char* path) {
  std::string temporaryPath = PathBeside(path, kTemporaryName);
  if (platform::SameFile(temporaryPath.c_str(), path)) temporaryPath += '~';
  return temporaryPath;
}

// Opens the converted package and reads its tag into the working tag; the descriptor or -1.
int ReopenConverted(scInternalStuffDPF& dpf, const char* path) {
  const int descriptor = platform::OpenReadWrite(path, false);
  if (descriptor < 0) return -1;
  std::memset(dpf.tag, 0, sizeof dpf.tag);
  platform::ReadAt(descriptor, 0, dpf.tag, kTagSize);
  return descriptor;
}

}  // namespace

// ---- Public interface ----------------------------------------------------

// Converts the version 3 package at that path to version 4 and reopens it.
int UpgradeVersion3(scInternalStuffDPF& dpf, const char* path) {
  if (std::strlen(path) > kMaxPathLength) return -1;
  const std::string temporaryPath = ConversionTemporaryPath(path);
  if (OpenThroughHandle(dpf, temporaryPath.c_str(), 0)) {
    ILogSystem.Msg(2, msg::kTemporaryOpen, path, temporaryPath.c_str());
    return -1;
  }
  int count = -1;
  {
    FileGuard oldFile(platform::OpenReadOnly(path));
    if (oldFile.get() < 0) return -1;
    PackageWriter writer(temporaryPath);
    count = WriteConvertedPackage(dpf, oldFile.get(), writer, path);
  }
  if (count < 0) return -1;  // the writer removed the unfinished copy

  ILogSystem.Msg(2, msg::kTotal, count);
  const std::optional<std::string> backupPath = SwapInConverted(path, temporaryPath);
  if (!backupPath) return -1;
  ILogSystem.Msg(2, msg::kRenamed, backupPath->c_str());
  return ReopenConverted(dpf, path);
}

}  // namespace tsx::dpf
