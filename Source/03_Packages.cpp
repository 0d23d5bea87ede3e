// 03_Packages.cpp - DPF package manager: handles, block search, load, add, delete, compact,
// statistics and header fields.
//
// Depends on: 03_PackageFormat (cipher, layout, scan, storage methods), 03_PackageUpgrade
// (version 3 conversion), the CRC-32 helper, 02_LogSystem, the clock seam, the platform
// layer (file access), libucl.
// Build settings: TSX_DPF_KEY, TSX_DPF_KEY_MASK, TSX_DPF_SCRAMBLE (CMake cache).
//
// Lookups by (type, name) go through a per-handle index of the blocks in scan order, so
// loading one block costs a hash lookup and two reads instead of a scan from the first
// block; the index is checked against the file's length and stamp before every use and
// falls back to the scan whenever it cannot answer exactly as the scan would.
//
// Every change (a block added or marked deleted) keeps what it overwrites and puts the file
// back byte for byte when a write or the final flush fails. Operations that replace or
// truncate a whole file (compacting, protected copies, conversion) refuse while that file
// is open through another handle, whose writes would otherwise go to a file that is gone.

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>

#include "internal/checksum.h"
#include "internal/clock.h"
#include "internal/dpf.h"
#include "internal/little_endian.h"
#include "internal/main.h"
#include "platform/platform.h"
#include "tessarix/core.h"
#include "tessarix/log.h"
#include "tessarix/packages.h"

using namespace tsx::dpf;
using HandleEntry = scInternalStuffDPF::HandleEntry;

// ---- Types and constants -------------------------------------------------

namespace {

constexpr int kHandleCounterRange = 333666;
constexpr int kBytesPerKilobyte = 1024;
constexpr int kFullPercentage = 100;
// What a compressed block's first decoding may produce per stored byte, plus a margin.
constexpr std::uint64_t kPlausibleRatio = 16;
constexpr std::uint64_t kPlausibleExtra = 64 * 1024;
constexpr std::uint64_t kCapacityGrowth = 4;  // each further try's buffer over the last one

constexpr char kCompactTemporaryName[] = "dpf.tmp";

// Log texts, one per message, with their levels.
namespace msg {
constexpr char kLifecycle[] = " \xB7 [IStuffDPF] %s\n";  // with the shared created/deleted text
constexpr char kOpenError[] = " \xB7 [IStuffDPF->Open('%s')] Error: %s\n";
constexpr char kOpenNotDpf[] = " \xB7 [IStuffDPF->Open('%s')] Error: it is not a valid DPF.\n";
constexpr char kOpenUpdated[] = " \xB7 [IStuffDPF->Open('%s')] Info: the given DPF was updated from v3.0 to v4.0.\n";
constexpr char kOpenNotUpdated[] =
    " \xB7 [IStuffDPF->Open('%s')] Error: it was not possible to update the given DPF from v3.0 to v4.0.\n";
constexpr char kOpenCorrupted[] = " \xB7 [IStuffDPF->Open('%s')] Error: the given DPF is corrupted.\n";
constexpr char kOpenVersion[] = " \xB7 [IStuffDPF->Open('%s')] Error: '%s' version is not supported.\n";
constexpr char kFindLocked[] = " \xB7 [IStuffDPF->Find(%d)] Error: the given DPF is protected and the key was not set.\n";
constexpr char kFindFirstShort[] = " \xB7 [IStuffDPF->FindFirst(%d)] Error: the first block was unsuccessfully loaded.\n";
constexpr char kFindNextShort[] = " \xB7 [IStuffDPF->FindNext(%d)] Error: the next block was unsuccessfully loaded.\n";
constexpr char kLoadLocked[] =
    " \xB7 [IStuffDPF->LoadBlock(%d,'%s','%s')] Error: the given DPF is protected and the key was not set.\n";
constexpr char kLoadNotFound[] =
    " \xB7 [IStuffDPF->LoadBlock(%d,'%s','%s')] Warning: datablock was not found in the given DPF.\n";
constexpr char kLoadShort[] =
    " \xB7 [IStuffDPF->LoadBlock(%d,'%s','%s')] Error: datablock was not loaded successfully.\n";
constexpr char kLoadUcl[] =
    " \xB7 [IStuffDPF->LoadBlock(%d,'%s','%s')] Error: UCL failed to decompress the data block.\n";
constexpr char kAddTooLong[] =
    " \xB7 [IStuffDPF->AddData(%d,'%s')] Error: name or type are too long. Maximum chars for name is 32 and 8 for "
    "type.\n";
constexpr char kAddLocked[] = " \xB7 [IStuffDPF->AddData(%d,'%s')] Error: the given DPF is protected and the key was not set.\n";
constexpr char kAddExists[] = " \xB7 [IStuffDPF->AddData(%d,'%s')] Warning: block already exists.\n";
constexpr char kAddAccess[] = " \xB7 [IStuffDPF->AddData(%d,'%s')] Error: it was not possible to access to the DPF.\n";
constexpr char kAddUcl[] = " \xB7 [IStuffDPF->AddData(%d,'%s')] Error: UCL failed to compress the data block.\n";
constexpr char kDeleteNotFound[] = " \xB7 [IStuffDPF->Delete(%d)] Warning: datablock was not found in the given DPF.\n";
constexpr char kDeleteAccess[] = " \xB7 [IStuffDPF->Delete(%d)] Error: it was not possible to access to the DPF.\n";
constexpr char kAccessLowLevel[] =
    " \xB7 [IStuffDPF->SetAccessMode()] Info: lowlevel access to data blocks in DPF was selected.\n";
constexpr char kAccessNormal[] =
    " \xB7 [IStuffDPF->SetAccessMode()] Info: normal access to data blocks in DPF was selected.\n";
constexpr char kCompactLocked[] =
    " \xB7 [IStuffDPF->Compact('%s')] Error: the given DPF is protected and the key was not set.\n";
constexpr char kCompactSlow[] = " \xB7 [IStuffDPF->Compact('%s')] Warning: compacting with LowLevel Access is extremly slow.\n";
constexpr char kCompactNotNeeded[] =
    " \xB7 [IStuffDPF->Compact('%s')] Info: the given DPF does not need a compact process.\n";
constexpr char kCompactWrong[] =
    " \xB7 [IStuffDPF->Compact('%s')] Error: compacted DPF has wrong structure, aborting process.\n";
constexpr char kCompactAccess[] =
    " \xB7 [IStuffDPF->Compact('%s')] Error: it was not possible to access to given DPF. (%s).\n";
constexpr char kCompactOpenElsewhere[] =
    " \xB7 [IStuffDPF->Compact('%s')] Error: the given DPF is open through another handle.\n";
constexpr char kCompactDone[] =
    " \xB7 [IStuffDPF->Compact('%s')] Info: compacting process was completed successfully.\n";
}  // namespace msg

// ---- Internal helpers ----------------------------------------------------

// The open package behind a handle, or null.
HandleEntry* EntryOf(scInternalStuffDPF& dpf, int handle) {
  if (handle < 1) return nullptr;
  for (HandleEntry& entry : dpf.handles)
    if (entry.handle == handle) return &entry;
  return nullptr;
}

// True when block operations on this package must wait for a password.
bool IsLocked(const scInternalStuffDPF& dpf, const HandleEntry& entry) {
  return entry.protectedFlag != 0 && dpf.passwordLength == 0 && !dpf.runPasswordActive;
}

// True when the package file behind an entry has lost its last name (removed, or replaced
// by another file, while open): what is written to it now would be lost with it.
bool FileIsGone(const HandleEntry& entry) {
  tsx::platform::FileStampInfo stamp;
  return !tsx::platform::FileStamp(entry.descriptor, &stamp) || stamp.links == 0;
}

// A name or type from a caller's record as a text that surely ends, for messages.
std::string FieldText(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

// The index key of a block: its type, a zero, its name.
std::string BlockKey(const char* type, const char* name) {
  std::string key(type, strnlen(type, block::kTypeSize));
  key.push_back('\0');
  key.append(name, strnlen(name, block::kNameSize));
  return key;
}

// The index key of a plain block header.
std::string HeaderKey(const unsigned char* header) {
  return BlockKey(reinterpret_cast<const char*>(header + block::kType),
                  reinterpret_cast<const char*>(header + block::kName));
}

// A copy of a plain block header in the form stored in this package.
void StoredHeader(const scInternalStuffDPF& dpf, const HandleEntry& entry, const unsigned char* plain,
                  unsigned char* stored) {
  std::memcpy(stored, plain, kBlockHeaderSize);
  if (entry.protectedFlag) dpf.passwordCipher.Encrypt(stored, kBlockHeaderSize);
}

// Encrypts a copy of a plain header record and writes it at offset 8.
bool WriteHeaderRecord(const scInternalStuffDPF& dpf, int descriptor, const unsigned char* plain) {
  unsigned char stored[kHeaderRecordSize];
  std::memcpy(stored, plain, kHeaderRecordSize);
  dpf.headerCipher.Encrypt(stored, kHeaderRecordSize);
  return tsx::platform::WriteAt(descriptor, kHeaderRecordOffset, stored, kHeaderRecordSize);
}

// True when the package's check value equals the CRC-32 of its block area.
bool CheckValueMatches(const scInternalStuffDPF& dpf, int descriptor) {
  std::uint32_t crc = 0;
  if (!Crc32OfFile(descriptor, kBlockAreaStart, &crc)) crc = 0;
  return crc == tsx::le::Get32(dpf.headerRecord + header::kCheckValue);
}

// True when that (path, length) pair already passed the check-value test.
bool IsVerified(const scInternalStuffDPF& dpf, const char* path, long long length) {
  return std::any_of(std::begin(dpf.verified), std::end(dpf.verified), [&](const auto& entry) {
    return entry.length != 0 && entry.length == length && std::strcmp(entry.path, path) == 0;
  });
}

// Remembers a verified (path, length) pair in the first free entry; paths that do not fit
// an entry are never remembered.
void RememberVerified(scInternalStuffDPF& dpf, const char* path, long long length) {
  if (length == 0 || std::strlen(path) >= scInternalStuffDPF::kPathSize) return;
  for (int i = 0; i < scInternalStuffDPF::kVerifiedUsable; ++i) {
    auto& entry = dpf.verified[i];
    if (entry.length != 0) continue;
    std::strcpy(entry.path, path);
    entry.length = length;
    return;
  }
}

// Puts an open package into the first free handle entry; its handle, or 0 when full.
int RegisterPackage(scInternalStuffDPF& dpf, int descriptor) {
  for (int i = 0; i < TSX_DPF_MAX_OPEN; ++i) {
    HandleEntry& entry = dpf.handles[i];
    if (entry.handle != 0) continue;
    entry.descriptor = descriptor;
    entry.protectedFlag = dpf.headerRecord[header::kProtected];
    entry.handle = dpf.handleCounter++;
    entry.index.reset();
    return entry.handle;
  }
  return 0;
}

// ---- Block index ----

// Walks the package as the normal-mode scan does and records every block it finds.
void BuildIndex(const scInternalStuffDPF& dpf, HandleEntry& entry, const tsx::platform::FileStampInfo& stamp) {
  auto index = std::make_unique<DpfBlockIndex>();
  index->stamp = stamp;
  for (long long from = kBlockAreaStart;;) {
    const ScanStep step = ScanForBlock(entry.descriptor, from);
    if (step.status != ScanStatus::kFound) {
      index->complete = step.status == ScanStatus::kEnd;
      break;
    }
    DpfBlockIndex::Entry block{step.signatureOffset, {}};
    std::memcpy(block.header, step.header, kBlockHeaderSize);
    if (entry.protectedFlag) dpf.passwordCipher.Decrypt(block.header, kBlockHeaderSize);
    index->firstByKey.emplace(HeaderKey(block.header), index->entries.size());
    index->entries.push_back(block);
    from = step.dataOffset + tsx::le::Get32(block.header + block::kPackedSize);
  }
  entry.index = std::move(index);
}

// Takes up the parked index of that very file state, if there is one.
bool AdoptParkedIndex(scInternalStuffDPF& dpf, HandleEntry& entry, const tsx::platform::FileStampInfo& stamp) {
  for (auto& parked : dpf.parked) {
    if (parked && parked->stamp == stamp) {
      entry.index = std::move(parked);
      return true;
    }
  }
  return false;
}

// Keeps a closing handle's index for the next open of the same file.
void ParkIndex(scInternalStuffDPF& dpf, HandleEntry& entry) {
  if (!entry.index) return;
  dpf.parked[dpf.nextParked] = std::move(entry.index);
  dpf.nextParked = (dpf.nextParked + 1) % scInternalStuffDPF::kParkedIndexes;
}

// The handle's index of the blocks a normal-mode walk finds, rebuilt when the file changed
// since; null when the file cannot be examined.
DpfBlockIndex* IndexOf(scInternalStuffDPF& dpf, HandleEntry& entry) {
  tsx::platform::FileStampInfo stamp;
  if (!tsx::platform::FileStamp(entry.descriptor, &stamp)) return nullptr;
  if (entry.index && entry.index->stamp == stamp) return entry.index.get();
  if (!AdoptParkedIndex(dpf, entry, stamp)) BuildIndex(dpf, entry, stamp);
  return entry.index.get();
}

// Records the file's stamp after a change the index already reflects; drops it otherwise.
void RestampIndex(HandleEntry& entry) {
  if (entry.index && !tsx::platform::FileStamp(entry.descriptor, &entry.index->stamp)) entry.index.reset();
}

// Rebuilds the name lookup after a header in the index changed.
void RebuildKeys(DpfBlockIndex& index) {
  index.firstByKey.clear();
  for (std::size_t i = 0; i < index.entries.size(); ++i) index.firstByKey.emplace(HeaderKey(index.entries[i].header), i);
}

// Drops the indexes of the other handles and the parked ones, which may show the file
// that just changed.
void ForgetOtherIndexes(scInternalStuffDPF& dpf, HandleEntry& changed) {
  std::unique_ptr<DpfBlockIndex> kept = std::move(changed.index);
  ForgetIndexes(dpf);
  changed.index = std::move(kept);
}

// Where the normal-mode scan resumes after the last indexed block.
long long ScanResumeAfterIndex(const DpfBlockIndex& index) {
  if (index.entries.empty()) return kBlockAreaStart;
  const auto& last = index.entries.back();
  return last.signatureOffset + kBlockPrefixSize + tsx::le::Get32(last.header + block::kPackedSize);
}

// Adds a block just appended at oldLength to the index when the scan would find it there.
void IndexAppendedBlock(HandleEntry& entry, long long oldLength, const unsigned char* plainHeader) {
  DpfBlockIndex* index = entry.index.get();
  if (!index || !index->complete || index->stamp.length != oldLength) {
    entry.index.reset();
    return;
  }
  const ScanStep step = ScanForBlock(entry.descriptor, ScanResumeAfterIndex(*index));
  if (step.status != ScanStatus::kFound || step.signatureOffset != oldLength) {
    entry.index.reset();
    return;
  }
  DpfBlockIndex::Entry block{oldLength, {}};
  std::memcpy(block.header, plainHeader, kBlockHeaderSize);
  index->firstByKey.emplace(HeaderKey(block.header), index->entries.size());
  index->entries.push_back(block);
  RestampIndex(entry);
}

// Marks an indexed block deleted in the index as it now is in the file.
void IndexDeletedBlock(HandleEntry& entry, long long signatureOffset, const unsigned char* plainHeader) {
  DpfBlockIndex* index = entry.index.get();
  if (!index) return;
  const auto block = std::find_if(index->entries.begin(), index->entries.end(),
                                  [&](const auto& e) { return e.signatureOffset == signatureOffset; });
  if (block == index->entries.end()) {
    entry.index.reset();
    return;
  }
  std::memcpy(block->header, plainHeader, kBlockHeaderSize);
  RebuildKeys(*index);
  RestampIndex(entry);
}

// ---- Finding blocks ----

// Leaves the shared find cursor and working block header on a found block, where
// FindFirst/FindNext leave them.
void PublishFound(scInternalStuffDPF& dpf, const FoundBlock& found) {
  std::memcpy(dpf.blockHeader, found.header, kBlockHeaderSize);
  dpf.cursorPosition = found.dataOffset;
  dpf.cursorPackedSize = found.packedSize;
}

// One step of a walk: the next block from an offset on. A found block also moves the
// shared cursor; a cut header is reported with the given message.
Lookup StepFrom(scInternalStuffDPF& dpf, const HandleEntry& entry, int handle, long long from,
                const char* shortHeaderMessage) {
  const ScanStep step = ScanForBlock(entry.descriptor, from);
  switch (step.status) {
    case ScanStatus::kEnd: return {kNotFound, {}};
    case ScanStatus::kAccessError: return {kAccessError, {}};
    case ScanStatus::kNoHeader:
    case ScanStatus::kShortHeader:
      ILogSystem.Msg(2, shortHeaderMessage, handle);
      return {step.status == ScanStatus::kNoHeader ? kNotFound : kAccessError, {}};
    case ScanStatus::kFound: break;
  }
  unsigned char plain[kBlockHeaderSize];
  std::memcpy(plain, step.header, kBlockHeaderSize);
  if (entry.protectedFlag) dpf.passwordCipher.Decrypt(plain, kBlockHeaderSize);
  Lookup found{kFound, FoundBlock::At(step.signatureOffset, plain)};
  PublishFound(dpf, *found.block);
  return found;
}

// The package's first block (the step of FindFirst).
Lookup FirstBlock(scInternalStuffDPF& dpf, const HandleEntry& entry, int handle) {
  std::memset(dpf.blockHeader, 0, kBlockHeaderSize);
  dpf.cursorPosition = 0;
  return StepFrom(dpf, entry, handle, kBlockAreaStart, msg::kFindFirstShort);
}

// The block after the one last found; in normal access mode (0) the scan jumps over that
// block's data (the step of FindNext).
Lookup NextBlock(scInternalStuffDPF& dpf, const HandleEntry& entry, int handle, char mode) {
  std::memset(dpf.blockHeader, 0, kBlockHeaderSize);
  if (mode == 0) dpf.cursorPosition += dpf.cursorPackedSize;
  return StepFrom(dpf, entry, handle, dpf.cursorPosition, msg::kFindNextShort);
}

// Walks the blocks in that access mode as FindFirst/FindNext would and hands each to
// `visit`, which answers false to stop; the result that ended the walk (1 when `visit`
// stopped it). A package locked for want of a password ends it at once, with its message.
template <typename Visit>
int WalkBlocks(scInternalStuffDPF& dpf, const HandleEntry& entry, int handle, char mode, Visit visit) {
  if (IsLocked(dpf, entry)) {
    ILogSystem.Msg(2, msg::kFindLocked, handle);
    return kNotFound;
  }
  Lookup step = FirstBlock(dpf, entry, handle);
  for (; step.result == kFound; step = NextBlock(dpf, entry, handle, mode))
    if (!visit(*step.block)) return kFound;
  return step.result;
}

// Search through the index: the answer, or nothing when only the scan can give it. Leaves
// the cursor and working header exactly as the scan would.
std::optional<Lookup> SearchByIndex(scInternalStuffDPF& dpf, HandleEntry& entry, const char* name, const char* type) {
  DpfBlockIndex* index = IndexOf(dpf, entry);
  if (!index) return std::nullopt;
  const auto hit = index->firstByKey.find(BlockKey(type, name));
  if (hit == index->firstByKey.end()) {
    if (!index->complete) return std::nullopt;  // the scan would stop at a damaged block and say so
    std::memset(dpf.blockHeader, 0, kBlockHeaderSize);
    if (index->entries.empty()) {
      dpf.cursorPosition = 0;
    } else {
      const auto& last = index->entries.back();
      dpf.cursorPosition = last.signatureOffset + kBlockPrefixSize;
      dpf.cursorPackedSize = tsx::le::Get32(last.header + block::kPackedSize);
    }
    return Lookup{kNotFound, {}};
  }
  const DpfBlockIndex::Entry& indexed = index->entries[hit->second];
  unsigned char onDisk[kBlockPrefixSize];
  unsigned char expected[kBlockHeaderSize];
  StoredHeader(dpf, entry, indexed.header, expected);
  if (tsx::platform::ReadAt(entry.descriptor, indexed.signatureOffset, onDisk, sizeof onDisk) != kBlockPrefixSize ||
      std::memcmp(onDisk, kBlockSignature, kSignatureSize) != 0 ||
      std::memcmp(onDisk + kSignatureSize, expected, kBlockHeaderSize) != 0) {
    entry.index.reset();  // changed behind the index's back
    return std::nullopt;
  }
  Lookup found{kFound, FoundBlock::At(indexed.signatureOffset, indexed.header)};
  PublishFound(dpf, *found.block);
  return found;
}

// Finds the first block of that name and type, through the index where it answers as the
// scan would, else by the scan; moves the shared cursor as Search does.
Lookup FindBlock(scInternalStuffDPF& dpf, HandleEntry& entry, int handle, const char* name, const char* type) {
  if (dpf.accessMode == 0) {
    if (std::optional<Lookup> answered = SearchByIndex(dpf, entry, name, type)) return *answered;
  }
  Lookup match;
  const int ended = WalkBlocks(dpf, entry, handle, dpf.accessMode, [&](const FoundBlock& found) {
    if (!HeaderMatches(found.header, name, type)) return true;
    match = Lookup{kFound, found};
    return false;
  });
  return ended == kFound ? match : Lookup{ended, {}};
}

// What Search answers for a handle (null entry: not open) and a name and type.
Lookup SearchEntry(scInternalStuffDPF& dpf, HandleEntry* entry, int handle, const char* name, const char* type) {
  if (!entry) return {kAccessError, {}};
  if (IsLocked(dpf, *entry)) {
    ILogSystem.Msg(2, msg::kFindLocked, handle);
    return {kNotFound, {}};
  }
  return FindBlock(dpf, *entry, handle, name, type);
}

// Live and deleted blocks, as a normal-mode walk counts them.
struct BlockCounts {
  int live = 0;
  int deleted = 0;
};

// Counts the blocks a normal-mode walk finds; from the index when it holds the whole package.
BlockCounts CountBlocks(scInternalStuffDPF& dpf, HandleEntry& entry, int handle) {
  BlockCounts counts;
  const auto count = [&](const unsigned char* header) { ++(HeaderIsDeleted(header) ? counts.deleted : counts.live); };
  const DpfBlockIndex* index = IndexOf(dpf, entry);
  if (index && index->complete) {
    for (const auto& indexed : index->entries) count(indexed.header);
    return counts;
  }
  WalkBlocks(dpf, entry, handle, 0, [&](const FoundBlock& found) {
    count(found.header);
    return true;
  });
  return counts;
}

// ---- Loading blocks ----

// The decompressed data of a block in a malloc'd buffer of `size` bytes, or null. A first try
// uses a buffer as large as the stored bytes could plausibly give; only a stream that really
// runs past it earns a larger one, four times as large each time up to `size`, so a damaged
// size field costs no giant allocation and the decoding no more than a third over.
char* DecompressBlock(std::vector<unsigned char>& stored, Uint32 packedSize, Uint32 size) {
  if (size > kMaxUnpackedSize) return nullptr;
  const std::uint64_t plausible = std::uint64_t{packedSize} * kPlausibleRatio + kPlausibleExtra;
  Uint32 capacity = static_cast<Uint32>(std::min<std::uint64_t>(size, plausible));
  for (;;) {
    auto* out = static_cast<unsigned char*>(std::malloc(std::max<Uint32>(capacity, 1)));
    if (!out) return nullptr;
    const DecodeResult result = Decompress(stored, packedSize, out, capacity, size);
    if (result == DecodeResult::kDecoded) return reinterpret_cast<char*>(out);
    std::free(out);
    if (result != DecodeResult::kOutputTooSmall || capacity == size) return nullptr;
    capacity = static_cast<Uint32>(std::min<std::uint64_t>(size, std::uint64_t{capacity} * kCapacityGrowth));
  }
}

// What reading a block's data gave: the caller's buffer, or the message of what failed
// with its level.
struct BlockData {
  char* data = nullptr;
  const char* failure = nullptr;
  int level = 0;
};

// Reads a stored or scrambled block's data area straight into the caller's buffer (the
// padded area, so at least `size` bytes), decrypted and unscrambled in place.
BlockData ReadPlainBlockData(scInternalStuffDPF& dpf, const HandleEntry& entry, const FoundBlock& found) {
  const bool scrambled = found.method == TSX_DPF_METHOD_SCRAMBLED;
  const std::uint64_t delivered = scrambled ? found.packedSize : PaddedSize(found.packedSize);
  const std::uint64_t padded = PaddedSize(found.packedSize);
  if (found.size > delivered || !DataAreaFits(entry.descriptor, found.dataOffset, found.packedSize))
    return {nullptr, msg::kLoadShort, 0};
  auto* data = static_cast<unsigned char*>(std::malloc(std::max<std::size_t>(static_cast<std::size_t>(padded), 1)));
  if (!data) return {nullptr, msg::kLoadShort, 0};
  if (!ReadDataAreaInto(entry.descriptor, found.dataOffset, found.packedSize, data)) {
    std::free(data);
    return {nullptr, msg::kLoadShort, 0};
  }
  if (entry.protectedFlag) dpf.passwordCipher.Decrypt(data, static_cast<std::size_t>(padded));
  if (scrambled) Scramble(data, found.packedSize);
  return BlockData{reinterpret_cast<char*>(data)};
}

// Reads a found block's data area, decrypts it when the package is protected and undoes
// its storage method.
BlockData ReadBlockData(scInternalStuffDPF& dpf, const HandleEntry& entry, const FoundBlock& found) {
  if (found.method != TSX_DPF_METHOD_UCL) return ReadPlainBlockData(dpf, entry, found);
  std::vector<unsigned char>& area = dpf.scratch;
  if (!ReadDataArea(entry.descriptor, found.dataOffset, found.packedSize, area)) return {nullptr, msg::kLoadShort, 0};
  if (entry.protectedFlag) dpf.passwordCipher.Decrypt(area.data(), area.size());
  char* data = DecompressBlock(area, found.packedSize, found.size);
  return data ? BlockData{data} : BlockData{nullptr, msg::kLoadUcl, 2};
}

// ---- Changing a package ----

// The signature, stored header and padded data of a new block, ready to append.
std::vector<unsigned char> BuildBlockRecord(const scInternalStuffDPF& dpf, const HandleEntry& entry,
                                            const unsigned char* plainHeader, const std::vector<unsigned char>& stored) {
  const std::size_t padded = static_cast<std::size_t>(PaddedSize(stored.size()));
  std::vector<unsigned char> record(kBlockPrefixSize + padded, 0);
  std::memcpy(record.data(), kBlockSignature, kSignatureSize);
  StoredHeader(dpf, entry, plainHeader, record.data() + kSignatureSize);
  std::copy(stored.begin(), stored.end(), record.begin() + kBlockPrefixSize);
  if (entry.protectedFlag) dpf.passwordCipher.Encrypt(record.data() + kBlockPrefixSize, padded);
  return record;
}

// The stored form of a caller's data by its storage method (other methods become 2).
bool BuildStoredForm(DPF_BlockData* record, std::vector<unsigned char>& stored) {
  const auto* data = reinterpret_cast<const unsigned char*>(record->data);
  if (record->storedmethod == TSX_DPF_METHOD_UCL) return Compress(data, record->size, stored);
  if (record->storedmethod != TSX_DPF_METHOD_STORED) record->storedmethod = TSX_DPF_METHOD_SCRAMBLED;
  stored.assign(data, data + record->size);
  if (record->storedmethod == TSX_DPF_METHOD_SCRAMBLED) Scramble(stored.data(), stored.size());
  return true;
}

// What a change of a package overwrites, kept so that a change that fails half-way can put
// the file back byte for byte: its length, its stored header record and one more range.
class PackageUndo {
 public:
  // Records the length and the header record; false when the file does not hold them.
  bool Record(const scInternalStuffDPF& dpf, int descriptor) {
    length_ = tsx::platform::FileLength(descriptor);
    if (length_ < kBlockAreaStart ||
        tsx::platform::ReadAt(descriptor, kHeaderRecordOffset, storedHeader_, kHeaderRecordSize) != kHeaderRecordSize)
      return false;
    std::memcpy(plainHeader_, storedHeader_, kHeaderRecordSize);
    dpf.headerCipher.Decrypt(plainHeader_, kHeaderRecordSize);
    return true;
  }
  // Also records the bytes of a range the change overwrites; false when they are not there.
  bool RecordRange(int descriptor, long long offset, std::size_t length) {
    range_.resize(length);
    rangeOffset_ = offset;
    return tsx::platform::ReadAt(descriptor, offset, range_.data(), length) == static_cast<long long>(length);
  }
  // Puts back the range, the header record (also as the working one) and the length.
  void Restore(scInternalStuffDPF& dpf, int descriptor) const {
    if (!range_.empty()) tsx::platform::WriteAt(descriptor, rangeOffset_, range_.data(), range_.size());
    tsx::platform::WriteAt(descriptor, kHeaderRecordOffset, storedHeader_, kHeaderRecordSize);
    tsx::platform::TruncateFile(descriptor, length_);
    CommitPackageFile(descriptor);
    std::memcpy(dpf.headerRecord, plainHeader_, kHeaderRecordSize);
  }

  long long Length() const { return length_; }
  std::uint32_t CheckValue() const { return tsx::le::Get32(plainHeader_ + header::kCheckValue); }
  const unsigned char* Range() const { return range_.data(); }

 private:
  long long length_ = -1;
  unsigned char storedHeader_[kHeaderRecordSize] = {};
  unsigned char plainHeader_[kHeaderRecordSize] = {};
  std::vector<unsigned char> range_;
  long long rangeOffset_ = 0;
};

// Ends a change: seals the header with the new check value and flushes the file. On any
// failure the package is put back as the undo recorded it and the handle's index dropped.
bool SealChange(scInternalStuffDPF& dpf, HandleEntry& entry, const PackageUndo& undo, bool written,
                std::uint32_t checkValue) {
  if (written && RewriteHeader(dpf, entry.descriptor, checkValue) && CommitPackageFile(entry.descriptor) == 0)
    return true;
  undo.Restore(dpf, entry.descriptor);
  entry.index.reset();
  return false;
}

// Appends a block record at the end of the package and seals the header; the offset it
// went to, or nothing with the package as it was.
std::optional<long long> AppendBlockRecord(scInternalStuffDPF& dpf, HandleEntry& entry,
                                           const std::vector<unsigned char>& blockRecord) {
  PackageUndo undo;
  if (FileIsGone(entry) || !undo.Record(dpf, entry.descriptor)) return std::nullopt;
  const long long at = undo.Length();
  const bool written = tsx::platform::WriteAt(entry.descriptor, at, blockRecord.data(), blockRecord.size());
  const std::uint32_t checkValue =
      tsx::checksum::Crc32Update(undo.CheckValue(), blockRecord.data(), blockRecord.size());
  if (!SealChange(dpf, entry, undo, written, checkValue)) return std::nullopt;
  return at;
}

// Marks a found block deleted in its header ('?' over the name's first letter, type
// "DELETED") and seals the header; false with the package as it was.
bool MarkDeleted(scInternalStuffDPF& dpf, HandleEntry& entry, const FoundBlock& found) {
  const long long headerOffset = found.signatureOffset + kSignatureSize;
  unsigned char plainHeader[kBlockHeaderSize];
  std::memcpy(plainHeader, found.header, kBlockHeaderSize);
  std::memcpy(plainHeader + block::kType, kDeletedType, block::kTypeSize);
  plainHeader[block::kName] = kDeletedNameMark;

  PackageUndo undo;
  if (FileIsGone(entry) || !undo.Record(dpf, entry.descriptor) ||
      undo.Length() < headerOffset + kBlockHeaderSize ||
      !undo.RecordRange(entry.descriptor, headerOffset, kBlockHeaderSize))
    return false;
  unsigned char newStored[kBlockHeaderSize];
  StoredHeader(dpf, entry, plainHeader, newStored);
  const std::uint32_t checkValue =
      Crc32AfterChange(undo.CheckValue(), undo.Range(), newStored, kBlockHeaderSize,
                       static_cast<std::uint64_t>(undo.Length() - headerOffset - kBlockHeaderSize));
  const bool written = tsx::platform::WriteAt(entry.descriptor, headerOffset, newStored, kBlockHeaderSize);
  if (!SealChange(dpf, entry, undo, written, checkValue)) return false;
  std::memcpy(dpf.blockHeader, plainHeader, kBlockHeaderSize);
  ForgetOtherIndexes(dpf, entry);
  IndexDeletedBlock(entry, found.signatureOffset, plainHeader);
  return true;
}

// ---- Compacting ----

// Closes a package handle of the manager when it goes out of scope.
class HandleCloser {
 public:
  HandleCloser(Tessarix_IStuffDPF& manager, int handle) : manager_(manager), handle_(handle) {}
  ~HandleCloser() { manager_.Close(handle_); }
  HandleCloser(const HandleCloser&) = delete;
  HandleCloser& operator=(const HandleCloser&) = delete;

 private:
  Tessarix_IStuffDPF& manager_;
  int handle_;
};

// Where the compacted copy of a package is written: "dpf.tmp" beside it (never the package).
std::string CompactTemporaryPath(const char* path) {
  std::string temporaryPath = PathBeside(path, kCompactTemporaryName);
  if (tsx::platform::SameFile(temporaryPath.c_str(), path)) temporaryPath += '~';
  return temporaryPath;
}

// Writes the package without its deleted blocks, walking it in the current access mode;
// the number of blocks copied, or nothing when the copy could not be written whole.
std::optional<int> WriteCompactedCopy(scInternalStuffDPF& dpf, const HandleEntry& entry, int handle,
                                      PackageWriter& writer) {
  unsigned char packageHeader[kHeaderRecordSize];
  if (!ReadHeaderRecord(dpf, entry.descriptor, packageHeader) || !writer.WriteTagAndHeader(dpf, packageHeader))
    return std::nullopt;
  int count = 0;
  bool copied = true;
  std::vector<unsigned char> area;
  WalkBlocks(dpf, entry, handle, dpf.accessMode, [&](const FoundBlock& found) {
    if (!found.IsDeleted()) {
      unsigned char storedHeader[kBlockHeaderSize];
      StoredHeader(dpf, entry, found.header, storedHeader);
      copied = writer.Append(kBlockSignature, kSignatureSize) && writer.Append(storedHeader, kBlockHeaderSize) &&
               ReadDataArea(entry.descriptor, found.dataOffset, found.packedSize, area) &&
               writer.Append(area.data(), area.size());
      ++count;
    }
    if (dpf.compactPauseMs > 0) tsx::clock::Delay(dpf.compactPauseMs);
    return copied;
  });
  if (!copied || !writer.Finish(dpf)) return std::nullopt;
  return count;
}

}  // namespace

// ---- Helpers shared with the other package files ------------------------------------

namespace tsx::dpf {

// Drops every block index: after a change of key, or of a file others may show.
void ForgetIndexes(scInternalStuffDPF& dpf) {
  for (auto& entry : dpf.handles) entry.index.reset();
  for (auto& parked : dpf.parked) parked.reset();
}

// Walks the blocks of an open package in the current access mode, each found block to `visit`.
int ForEachBlock(scInternalStuffDPF& dpf, int handle, const std::function<bool(const FoundBlock&)>& visit) {
  HandleEntry* entry = EntryOf(dpf, handle);
  if (!entry) return kAccessError;
  return WalkBlocks(dpf, *entry, handle, dpf.accessMode, visit);
}

// Reads the 512-byte header record at offset 8 and decrypts it; false on a short read.
bool ReadHeaderRecord(const scInternalStuffDPF& dpf, int descriptor, unsigned char* record) {
  if (tsx::platform::ReadAt(descriptor, kHeaderRecordOffset, record, kHeaderRecordSize) != kHeaderRecordSize)
    return false;
  dpf.headerCipher.Decrypt(record, kHeaderRecordSize);
  return true;
}

// True when the file at that path is open through a handle other than `except`.
bool OpenThroughHandle(const scInternalStuffDPF& dpf, const char* path, int except) {
  tsx::platform::FileStampInfo target;
  if (!tsx::platform::PathStamp(path, &target)) return false;
  for (const auto& entry : dpf.handles) {
    tsx::platform::FileStampInfo stamp;
    if (entry.handle != 0 && entry.handle != except && tsx::platform::FileStamp(entry.descriptor, &stamp) &&
        stamp.SameFileAs(target))
      return true;
  }
  return false;
}

// The path cut at its last '.' after the first character, followed by the ending.
std::string PathWithEnding(const char* path, const char* ending) {
  const std::string text(path);
  const std::size_t dot = text.find_last_of('.');
  const std::string stem = (dot != std::string::npos && dot > 0) ? text.substr(0, dot) : std::string();
  return stem + ending;
}

// A file of that name in the directory of the package path.
std::string PathBeside(const char* packagePath, const char* fileName) {
  const std::string text(packagePath);
  const std::size_t slash = text.find_last_of('/');
  return slash == std::string::npos ? std::string(fileName) : text.substr(0, slash + 1) + fileName;
}

// Reads a block's whole padded data area; false when the file does not hold it all.
bool ReadDataArea(int descriptor, long long offset, std::uint32_t packedSize, std::vector<unsigned char>& area) {
  if (!DataAreaFits(descriptor, offset, packedSize)) return false;
  area.resize(static_cast<std::size_t>(PaddedSize(packedSize)));
  return ReadDataAreaInto(descriptor, offset, packedSize, area.data());
}

// Whether the file holds a whole data area of that packed size at that offset; checked
// before anything is allocated for it, since the size comes from the file.
bool DataAreaFits(int descriptor, long long offset, std::uint32_t packedSize) {
  const std::uint64_t padded = PaddedSize(packedSize);
  const long long length = tsx::platform::FileLength(descriptor);
  return length >= 0 && offset >= 0 && offset <= length && padded <= static_cast<std::uint64_t>(length - offset);
}

// Reads a block's whole (padded) data area into `out`, which holds PaddedSize(packedSize)
// bytes; false when the file is too short for it.
bool ReadDataAreaInto(int descriptor, long long offset, std::uint32_t packedSize, unsigned char* out) {
  if (!DataAreaFits(descriptor, offset, packedSize)) return false;
  const std::uint64_t padded = PaddedSize(packedSize);
  return tsx::platform::ReadAt(descriptor, offset, out, static_cast<std::size_t>(padded)) == static_cast<long long>(padded);
}

// The header rewrite: new last-modified date and check value, written back encrypted.
bool RewriteHeader(scInternalStuffDPF& dpf, int descriptor, std::uint32_t checkValue) {
  unsigned char record[kHeaderRecordSize];
  if (!ReadHeaderRecord(dpf, descriptor, record)) return false;
  std::memset(record + header::kModified, 0, header::kDateSize);
  const std::string now = AsciiTime();
  std::strncpy(reinterpret_cast<char*>(record + header::kModified), now.c_str(), header::kDateSize - 1);
  tsx::le::Put32(record + header::kCheckValue, checkValue);
  if (!WriteHeaderRecord(dpf, descriptor, record)) return false;
  std::memcpy(dpf.headerRecord, record, kHeaderRecordSize);
  return true;
}

// Creates (or truncates) the file to write.
PackageWriter::PackageWriter(std::string path) : path_(std::move(path)) {
  descriptor_ = tsx::platform::CreateReadWrite(path_.c_str());
}

// Closes the file and removes it unless it was finished.
PackageWriter::~PackageWriter() {
  tsx::platform::CloseFile(descriptor_);
  if (!kept_ && descriptor_ >= 0) tsx::platform::RemoveFile(path_.c_str());
}

// Writes the version 4 tag and the header record encrypted with the package key.
bool PackageWriter::WriteTagAndHeader(const scInternalStuffDPF& dpf, const unsigned char record[kHeaderRecordSize]) {
  if (!tsx::platform::WriteAt(descriptor_, 0, kCurrentTag, kTagSize)) return false;
  if (!WriteHeaderRecord(dpf, descriptor_, record)) return false;
  length_ = kBlockAreaStart;
  return true;
}

// Appends block-area bytes and carries the check value over them.
bool PackageWriter::Append(const void* data, std::size_t length) {
  if (!tsx::platform::WriteAt(descriptor_, length_, data, length)) return false;
  length_ += static_cast<long long>(length);
  crc_ = tsx::checksum::Crc32Update(crc_, data, length);
  return true;
}

// Runs the header rewrite, flushes and closes the file, which then stays.
bool PackageWriter::Finish(scInternalStuffDPF& dpf) {
  if (!RewriteHeader(dpf, descriptor_, crc_) || CommitPackageFile(descriptor_) != 0) return false;
  tsx::platform::CloseFile(descriptor_);
  descriptor_ = -1;
  kept_ = true;
  return true;
}

}  // namespace tsx::dpf

// Wipes the password and closes what is still open.
scInternalStuffDPF::~scInternalStuffDPF() {
  WipeSecret(password, sizeof password);
  for (HandleEntry& entry : handles)
    if (entry.handle != 0) tsx::platform::CloseFile(entry.descriptor);
}

// ---- Public interface ----------------------------------------------------

// Creates the package manager: handle counter, empty tables, both ciphers keyed with the
// package key.
Tessarix_IStuffDPF::Tessarix_IStuffDPF() : IInternal(new scInternalStuffDPF) {
  std::srand(tsx::clock::Ticks());
  do {
    IInternal->handleCounter = std::rand() % kHandleCounterRange;
  } while (IInternal->handleCounter == 0);
  KeyWithPackageKey(IInternal->headerCipher);
  KeyWithPackageKey(IInternal->passwordCipher);
  ILogSystem.Msg(5, msg::kLifecycle, tsx::text::kInterfaceCreated);
}

// Frees the package manager.
Tessarix_IStuffDPF::~Tessarix_IStuffDPF() {
  delete IInternal;
  IInternal = nullptr;
  ILogSystem.Msg(5, msg::kLifecycle, tsx::text::kInterfaceDeleted);
}

// Writes a new, empty package at that path and opens it: its handle, -1 when the file
// cannot be created, 0 when it cannot be opened afterwards.
int Tessarix_IStuffDPF::Create(const char* path) {
  if (!path) return -1;
  const int descriptor = tsx::platform::CreateReadWrite(path);
  if (descriptor < 0) return -1;
  scInternalStuffDPF& dpf = *IInternal;
  std::memcpy(dpf.tag, kCurrentTag, kTagSize);
  const std::string now = AsciiTime();
  BuildHeaderRecord(dpf.headerRecord, now);
  std::strncpy(reinterpret_cast<char*>(dpf.headerRecord + header::kCopyright), Tessarix.GetCopyright(),
               header::kCopyrightSize - 1);
  std::strncpy(reinterpret_cast<char*>(dpf.headerRecord + header::kCreated), now.c_str(), header::kDateSize - 1);
  const bool written = tsx::platform::WriteAt(descriptor, 0, kCurrentTag, kTagSize) &&
                       WriteHeaderRecord(dpf, descriptor, dpf.headerRecord) &&
                       tsx::platform::CommitFile(descriptor) == 0;
  tsx::platform::CloseFile(descriptor);
  if (!written) return 0;
  return Open(path);
}

// Opens a package (converting a version 3 one first); its handle, or 0.
int Tessarix_IStuffDPF::Open(const char* path) {
  if (!path) return 0;
  scInternalStuffDPF& dpf = *IInternal;
  int descriptor = tsx::platform::OpenReadWrite(path, false);
  if (descriptor < 0) {
    ILogSystem.Msg(0, msg::kOpenError, path, std::strerror(errno));
    return 0;
  }
  std::memset(dpf.tag, 0, sizeof dpf.tag);
  tsx::platform::ReadAt(descriptor, 0, dpf.tag, kTagSize);
  if (std::memcmp(dpf.tag, kTagMagic, kTagMagicSize) != 0) {
    tsx::platform::CloseFile(descriptor);
    ILogSystem.Msg(0, msg::kOpenNotDpf, path);
    return 0;
  }
  if (dpf.tag[kTagVersionOffset] == '3') {
    tsx::platform::CloseFile(descriptor);
    descriptor = UpgradeVersion3(dpf, path);
    if (descriptor < 0) {
      ILogSystem.Msg(2, msg::kOpenNotUpdated, path);
      return 0;
    }
    ILogSystem.Msg(2, msg::kOpenUpdated, path);
  } else if (dpf.tag[kTagVersionOffset] != '4') {
    ILogSystem.Msg(0, msg::kOpenVersion, path, dpf.tag);
    tsx::platform::CloseFile(descriptor);
    return 0;
  }

  const bool headerRead = ReadHeaderRecord(dpf, descriptor, dpf.headerRecord);
  const long long length = tsx::platform::FileLength(descriptor);
  const bool verifiedBefore = headerRead && IsVerified(dpf, path, length);
  if (!headerRead || length < kBlockAreaStart || (!verifiedBefore && !CheckValueMatches(dpf, descriptor))) {
    ILogSystem.Msg(2, msg::kOpenCorrupted, path);
    tsx::platform::CloseFile(descriptor);
    return 0;
  }
  if (!verifiedBefore) RememberVerified(dpf, path, length);
  const int handle = RegisterPackage(dpf, descriptor);
  if (handle == 0) tsx::platform::CloseFile(descriptor);
  return handle;
}

// Closes an open package; nothing happens for a handle that is not open.
void Tessarix_IStuffDPF::Close(int handle) {
  HandleEntry* entry = EntryOf(*IInternal, handle);
  if (!entry) return;
  ParkIndex(*IInternal, *entry);
  tsx::platform::CloseFile(entry->descriptor);
  entry->descriptor = -1;
  entry->handle = 0;
  entry->protectedFlag = 0;
}

// Finds the package's first block; 1 found, 0 none, 2 access error.
int Tessarix_IStuffDPF::FindFirst(int handle, DPF_BlockData* record) {
  scInternalStuffDPF& dpf = *IInternal;
  HandleEntry* entry = EntryOf(dpf, handle);
  if (!entry || !record) return kAccessError;
  if (IsLocked(dpf, *entry)) {
    ILogSystem.Msg(2, msg::kFindLocked, handle);
    return kNotFound;
  }
  const Lookup found = FirstBlock(dpf, *entry, handle);
  if (found.block) UnpackBlockHeader(found.block->header, record);
  return found.result;
}

// Finds the block after the one last found (by any handle); 1 found, 0 none, 2 access error.
int Tessarix_IStuffDPF::FindNext(int handle, DPF_BlockData* record) {
  scInternalStuffDPF& dpf = *IInternal;
  HandleEntry* entry = EntryOf(dpf, handle);
  if (!entry || !record) return kAccessError;
  if (IsLocked(dpf, *entry)) {
    ILogSystem.Msg(2, msg::kFindLocked, handle);
    return kNotFound;
  }
  const Lookup found = NextBlock(dpf, *entry, handle, dpf.accessMode);
  if (found.block) UnpackBlockHeader(found.block->header, record);
  return found.result;
}

// Finds the block with the record's name and type and copies its header into the record;
// 1 found, 0 not found, 2 access error.
int Tessarix_IStuffDPF::Search(int handle, DPF_BlockData* record) {
  if (!record) return kAccessError;
  scInternalStuffDPF& dpf = *IInternal;
  const Lookup found = SearchEntry(dpf, EntryOf(dpf, handle), handle, record->name, record->type);
  if (found.block) UnpackBlockHeader(found.block->header, record);
  return found.result;
}

// Loads the block of that type and name into the record; its size, or 0.
int Tessarix_IStuffDPF::LoadBlock(int handle, const char* type, const char* name, DPF_BlockData* record) {
  if (!record) return 0;
  *record = DPF_BlockData{};
  scInternalStuffDPF& dpf = *IInternal;
  HandleEntry* entry = EntryOf(dpf, handle);
  if (!entry) return 0;
  const char* shownType = type ? type : "";
  const char* shownName = name ? name : "";
  if (IsLocked(dpf, *entry)) {
    ILogSystem.Msg(2, msg::kLoadLocked, handle, shownType, shownName);
    return 0;
  }
  Lookup found;
  if (std::strlen(shownType) < block::kTypeSize && std::strlen(shownName) < block::kNameSize) {
    std::strcpy(record->type, shownType);
    std::strcpy(record->name, shownName);
    found = FindBlock(dpf, *entry, handle, record->name, record->type);
  }
  if (!found.block) {
    ILogSystem.Msg(2, msg::kLoadNotFound, handle, shownType, shownName);
    return 0;
  }
  UnpackBlockHeader(found.block->header, record);
  const BlockData loaded = ReadBlockData(dpf, *entry, *found.block);
  if (!loaded.data) {
    ILogSystem.Msg(loaded.level, loaded.failure, handle, shownType, shownName);
    return 0;
  }
  record->data = loaded.data;
  return static_cast<int>(record->size);
}

// Releases the data of a loaded block; always 1.
int Tessarix_IStuffDPF::FreeBlock(DPF_BlockData* record) {
  if (record) {
    std::free(record->data);
    record->data = nullptr;
  }
  return 1;
}

// Appends a block to the package; its stored size, or 0.
int Tessarix_IStuffDPF::AddData(int handle, DPF_BlockData* record) {
  if (!record) return 0;
  scInternalStuffDPF& dpf = *IInternal;
  const std::string shownName = FieldText(record->name, block::kNameSize);
  if (strnlen(record->type, block::kTypeSize) >= static_cast<std::size_t>(block::kTypeSize) ||
      shownName.size() >= static_cast<std::size_t>(block::kNameSize)) {
    ILogSystem.Msg(2, msg::kAddTooLong, handle, shownName.c_str());
    return 0;
  }
  HandleEntry* entry = EntryOf(dpf, handle);
  if (!entry) return 0;
  if (IsLocked(dpf, *entry)) {
    ILogSystem.Msg(2, msg::kAddLocked, handle, shownName.c_str());
    return 0;
  }
  switch (Search(handle, record)) {
    case kFound: ILogSystem.Msg(2, msg::kAddExists, handle, shownName.c_str()); return 0;
    case kAccessError: ILogSystem.Msg(2, msg::kAddAccess, handle, shownName.c_str()); return 0;
    default: break;
  }
  if (record->size > 0 && !record->data) return 0;

  std::vector<unsigned char> stored;
  if (!BuildStoredForm(record, stored)) {
    ILogSystem.Msg(2, msg::kAddUcl, handle, shownName.c_str());
    return 0;
  }
  record->size_packed = static_cast<Uint32>(stored.size());
  unsigned char plainHeader[kBlockHeaderSize];
  PackBlockHeader(*record, plainHeader);
  const std::optional<long long> at = AppendBlockRecord(dpf, *entry, BuildBlockRecord(dpf, *entry, plainHeader, stored));
  if (!at) {
    ILogSystem.Msg(2, msg::kAddAccess, handle, shownName.c_str());
    return 0;
  }
  ForgetOtherIndexes(dpf, *entry);
  IndexAppendedBlock(*entry, *at, plainHeader);
  return static_cast<int>(record->size_packed);
}

// Adds a whole file as a "FILE" block named by the path; as AddData.
int Tessarix_IStuffDPF::AddFile(int handle, const char* path) {
  if (!path) return 0;
  const int descriptor = tsx::platform::OpenReadOnly(path);
  if (descriptor < 0) return 0;
  const long long length = tsx::platform::FileLength(descriptor);
  std::vector<char> contents;
  bool read = length >= 0 && static_cast<unsigned long long>(length) <= kMaxUnpackedSize;
  if (read) {
    contents.assign(static_cast<std::size_t>(length) + 4, 0);
    read = tsx::platform::ReadAt(descriptor, 0, contents.data(), static_cast<std::size_t>(length)) == length;
  }
  tsx::platform::CloseFile(descriptor);
  if (!read) return 0;

  DPF_BlockData record{};
  std::memcpy(record.name, path, std::min(std::strlen(path), sizeof record.name));  // longer: refused by AddData
  std::strcpy(record.type, "FILE");
  record.storedmethod = TSX_DPF_METHOD_UCL;
  record.size = static_cast<Uint32>(length);
  record.data = contents.data();
  return AddData(handle, &record);
}

// Marks the block with the record's name and type deleted; 1 deleted, 0 not.
int Tessarix_IStuffDPF::Delete(int handle, DPF_BlockData* record) {
  if (handle < 0 || !record) return 0;
  scInternalStuffDPF& dpf = *IInternal;
  HandleEntry* entry = EntryOf(dpf, handle);
  const Lookup found = SearchEntry(dpf, entry, handle, record->name, record->type);
  if (!found.block) {
    ILogSystem.Msg(2, msg::kDeleteNotFound, handle);
    return 0;
  }
  UnpackBlockHeader(found.block->header, record);
  if (!MarkDeleted(dpf, *entry, *found.block)) {
    ILogSystem.Msg(2, msg::kDeleteAccess, handle);
    return 0;
  }
  return 1;
}

// Chooses how FindNext resumes: above 0 low-level (through data areas), else normal.
void Tessarix_IStuffDPF::SetAccessMode(char mode) {
  IInternal->accessMode = mode > 0 ? 1 : 0;
  ILogSystem.Msg(5, mode > 0 ? msg::kAccessLowLevel : msg::kAccessNormal);
}

// Sets the wait after each block that Compact copies.
void Tessarix_IStuffDPF::SetCompactPause(Uint32 milliseconds) { IInternal->compactPauseMs = milliseconds; }

// Number of blocks in the package, deleted ones included; -1 for a handle not open.
int Tessarix_IStuffDPF::GetNumBlock(int handle) {
  HandleEntry* entry = EntryOf(*IInternal, handle);
  if (!entry) return -1;
  int count = 0;
  WalkBlocks(*IInternal, *entry, handle, IInternal->accessMode, [&](const FoundBlock&) {
    ++count;
    return true;
  });
  return count;
}

// Number of deleted blocks in the package; -1 for a handle not open.
int Tessarix_IStuffDPF::GetNumDelBlock(int handle) {
  HandleEntry* entry = EntryOf(*IInternal, handle);
  if (!entry) return -1;
  int count = 0;
  WalkBlocks(*IInternal, *entry, handle, IInternal->accessMode, [&](const FoundBlock& found) {
    count += found.IsDeleted() ? 1 : 0;
    return true;
  });
  return count;
}

// Share of the file not taken by deleted blocks, in percent; 100 for a handle not open.
Sint8 Tessarix_IStuffDPF::GetFragment(int handle) {
  HandleEntry* entry = EntryOf(*IInternal, handle);
  if (!entry) return kFullPercentage;
  const long long length = tsx::platform::FileLength(entry->descriptor);
  long long deletedBytes = 0;
  WalkBlocks(*IInternal, *entry, handle, IInternal->accessMode, [&](const FoundBlock& found) {
    if (found.IsDeleted()) deletedBytes += found.packedSize;
    return true;
  });
  if (length <= 0) return kFullPercentage;
  if (deletedBytes >= length) return 0;  // damaged sizes: no more than all of it
  return static_cast<Sint8>(kFullPercentage - kFullPercentage * deletedBytes / length);
}

// File length of the package in kilobytes; -1 for a handle not open.
int Tessarix_IStuffDPF::GetSize(int handle) {
  HandleEntry* entry = EntryOf(*IInternal, handle);
  if (!entry) return -1;
  return static_cast<int>(tsx::platform::FileLength(entry->descriptor) / kBytesPerKilobyte);
}

// Rewrites the package without its deleted blocks; 1 compacted, 0 not. Refused while the
// package is open through another handle, whose writes would go to the replaced file.
int Tessarix_IStuffDPF::Compact(const char* path) {
  if (!path) return 0;
  scInternalStuffDPF& dpf = *IInternal;
  const int handle = Open(path);
  if (handle == 0) return 0;
  std::optional<HandleCloser> closer(std::in_place, *this, handle);
  HandleEntry& entry = *EntryOf(dpf, handle);
  if (IsLocked(dpf, entry)) {
    ILogSystem.Msg(2, msg::kCompactLocked, path);
    return 0;
  }
  if (dpf.accessMode != 0) ILogSystem.Msg(2, msg::kCompactSlow, path);
  const BlockCounts counts = CountBlocks(dpf, entry, handle);
  if (counts.deleted == 0) {
    ILogSystem.Msg(2, msg::kCompactNotNeeded, path);
    return 0;
  }
  const std::string temporaryPath = CompactTemporaryPath(path);
  if (OpenThroughHandle(dpf, path, handle) || OpenThroughHandle(dpf, temporaryPath.c_str(), handle)) {
    ILogSystem.Msg(2, msg::kCompactOpenElsewhere, path);
    return 0;
  }
  PackageWriter writer(temporaryPath);
  if (!writer.IsOpen()) return 0;
  const std::optional<int> copied = WriteCompactedCopy(dpf, entry, handle, writer);
  closer.reset();
  if (copied != counts.live) {
    tsx::platform::RemoveFile(temporaryPath.c_str());
    ILogSystem.Msg(2, msg::kCompactWrong, path);
    return 0;
  }
  // The compacted copy replaces the package in one step, so no failure leaves it missing.
  const int error = tsx::platform::ReplaceFile(temporaryPath.c_str(), path);
  if (error != 0) {
    tsx::platform::RemoveFile(temporaryPath.c_str());
    ILogSystem.Msg(2, msg::kCompactAccess, path, std::strerror(error));
    return 0;
  }
  ILogSystem.Msg(5, msg::kCompactDone, path);
  return 1;
}

// The working version tag as text.
char* Tessarix_IStuffDPF::GetName() { return IInternal->tag; }

// Copyright field of the working header record.
char* Tessarix_IStuffDPF::GetCopyright() {
  return reinterpret_cast<char*>(IInternal->headerRecord + header::kCopyright);
}

// Creation date of the working header record.
char* Tessarix_IStuffDPF::GetCreateDate() {
  return reinterpret_cast<char*>(IInternal->headerRecord + header::kCreated);
}

// Last-modified date of the working header record.
char* Tessarix_IStuffDPF::GetLastModified() {
  return reinterpret_cast<char*>(IInternal->headerRecord + header::kModified);
}

// Protected flag of the working header record.
Sint8 Tessarix_IStuffDPF::IsProtected() { return static_cast<Sint8>(IInternal->headerRecord[header::kProtected]); }
