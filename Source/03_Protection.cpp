// 03_Protection.cpp - package passwords and the protected and unprotected copies of a package.
//
// The password lives only in the manager's private record (wiped when the manager goes)
// and in the key schedule of the password cipher; it is never logged nor written to a file.
//
// Depends on: 03_PackageFormat (cipher, layout), 03_Packages (open, walk, writer),
// 02_LogSystem.

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "internal/dpf.h"
#include "platform/platform.h"
#include "tessarix/log.h"
#include "tessarix/packages.h"

using namespace tsx::dpf;

// ---- Types and constants -------------------------------------------------

namespace {

constexpr std::size_t kMaxPathLength = 245;
constexpr char kProtectedEnding[] = "_secure.dpf";
constexpr char kUnprotectedEnding[] = "_unsecure.dpf";

namespace msg {
constexpr char kAlreadyProtected[] = " \xB7 [IStuffDPF->Protect('%s')] Info: the given DPF is already protected.\n";
constexpr char kAlreadyUnprotected[] = " \xB7 [IStuffDPF->UnProtect('%s')] Info: the given DPF is already unprotected.\n";
constexpr char kProtectFailed[] =
    " \xB7 [IStuffDPF->Protect('%s')] Error: protect process has failed. Try to compact the source DPF.\n";
constexpr char kUnprotectFailed[] =
    " \xB7 [IStuffDPF->UnProtect('%s')] Error: unprotect process has failed. Is right the password?\n";
constexpr char kProtectDone[] = " \xB7 [IStuffDPF->Protect('%s')] Info: protect process was completed successfully.\n";
constexpr char kUnprotectDone[] =
    " \xB7 [IStuffDPF->UnProtect('%s')] Info: unprotect process was completed successfully.\n";
constexpr char kProtectCopyOpen[] = " \xB7 [IStuffDPF->Protect('%s')] Error: '%s' is open through a handle.\n";
constexpr char kUnprotectCopyOpen[] = " \xB7 [IStuffDPF->UnProtect('%s')] Error: '%s' is open through a handle.\n";
}  // namespace msg

// The texts and settings of one direction of the copy.
struct Direction {
  bool protecting;
  const char* ending;
  const char* alreadyMessage;
  const char* failedMessage;
  const char* doneMessage;
  const char* copyOpenMessage;
};
constexpr Direction kProtecting{true, kProtectedEnding, msg::kAlreadyProtected, msg::kProtectFailed,
                                msg::kProtectDone, msg::kProtectCopyOpen};
constexpr Direction kUnprotecting{false, kUnprotectedEnding, msg::kAlreadyUnprotected, msg::kUnprotectFailed,
                                  msg::kUnprotectDone, msg::kUnprotectCopyOpen};

// ---- Internal helpers ----------------------------------------------------

// True for a password length the cipher accepts.
bool IsPasswordLength(Uint8 length) { return length >= TSX_DPF_PASSWORD_MIN && length <= TSX_DPF_PASSWORD_MAX; }

// Keys the password cipher with a run's password and puts the password in force back when
// the run ends, whichever way it ends.
class RunPassword {
 public:
  RunPassword(scInternalStuffDPF& dpf, const char* password, Uint8 length) : dpf_(dpf) {
    dpf_.passwordCipher.SetKey(reinterpret_cast<const unsigned char*>(password), length);
    dpf_.runPasswordActive = true;
  }
  ~RunPassword() {
    dpf_.runPasswordActive = false;
    if (dpf_.passwordLength > 0) dpf_.passwordCipher.SetKey(dpf_.password, dpf_.passwordLength);
    ForgetIndexes(dpf_);  // headers read under the run's key
  }
  RunPassword(const RunPassword&) = delete;
  RunPassword& operator=(const RunPassword&) = delete;

 private:
  scInternalStuffDPF& dpf_;
};

// Writes the copy of an open package with every block encrypted or decrypted; false when a
// block cannot be read or written whole.
bool CopyBlocks(scInternalStuffDPF& dpf, int handle, int descriptor, bool protecting, PackageWriter& writer) {
  std::vector<unsigned char> area;
  const int ended = ForEachBlock(dpf, handle, [&](const FoundBlock& found) {
    unsigned char header[kBlockHeaderSize];
    std::memcpy(header, found.header, kBlockHeaderSize);
    if (protecting) dpf.passwordCipher.Encrypt(header, kBlockHeaderSize);
    if (!writer.Append(kBlockSignature, kSignatureSize) || !writer.Append(header, kBlockHeaderSize) ||
        !ReadDataArea(descriptor, found.dataOffset, found.packedSize, area))
      return false;
    if (protecting) dpf.passwordCipher.Encrypt(area.data(), area.size());
    else dpf.passwordCipher.Decrypt(area.data(), area.size());
    return writer.Append(area.data(), area.size());
  });
  return ended == 0;  // stopped by a failure or an access error: the copy is incomplete
}

// The open package behind a handle, or null.
const scInternalStuffDPF::HandleEntry* EntryOf(const scInternalStuffDPF& dpf, int handle) {
  for (const auto& candidate : dpf.handles)
    if (candidate.handle == handle) return &candidate;
  return nullptr;
}

// The path of the copy, or nothing when it must not be written: it is the package itself
// or a package open through a handle (that handle's writes would be lost).
std::optional<std::string> CopyPath(const scInternalStuffDPF& dpf, const char* path, int handle,
                                    const Direction& direction) {
  std::string outputPath = PathWithEnding(path, direction.ending);
  if (tsx::platform::SameFile(outputPath.c_str(), path)) return std::nullopt;
  if (OpenThroughHandle(dpf, outputPath.c_str(), handle)) {
    ILogSystem.Msg(2, direction.copyOpenMessage, path, outputPath.c_str());
    return std::nullopt;
  }
  return outputPath;
}

// Writes the copy of the package open under that handle: tag, header record with the new
// protected flag, every block; false when it could not be written whole.
bool WriteCopy(scInternalStuffDPF& dpf, int handle, const scInternalStuffDPF::HandleEntry& entry,
               const Direction& direction, PackageWriter& writer) {
  unsigned char record[kHeaderRecordSize];
  if (!ReadHeaderRecord(dpf, entry.descriptor, record)) return false;
  record[header::kProtected] = direction.protecting ? 1 : 0;
  return writer.WriteTagAndHeader(dpf, record) &&
         CopyBlocks(dpf, handle, entry.descriptor, direction.protecting, writer) && writer.Finish(dpf);
}

// Writes the protected or unprotected copy of a package; 1 written, 0 not.
int CopyPackage(Tessarix_IStuffDPF& manager, const char* path, const char* password, Uint8 length,
                const Direction& direction) {
  if (!path || !password || !IsPasswordLength(length) || std::strlen(path) > kMaxPathLength) return 0;
  scInternalStuffDPF& dpf = *manager.IInternal;
  RunPassword runPassword(dpf, password, length);

  const int handle = manager.Open(path);
  if (handle == 0) return 0;
  const auto* entry = EntryOf(dpf, handle);
  if (!entry || (entry->protectedFlag != 0) == direction.protecting) {
    if (entry) ILogSystem.Msg(2, direction.alreadyMessage, path);
    manager.Close(handle);
    return 0;
  }
  const std::optional<std::string> outputPath = CopyPath(dpf, path, handle, direction);
  std::optional<PackageWriter> writer;
  if (outputPath) writer.emplace(*outputPath);
  const bool opened = writer && writer->IsOpen();
  const bool copied = opened && WriteCopy(dpf, handle, *entry, direction, *writer);
  manager.Close(handle);
  if (!opened) return 0;
  if (!copied) {
    ILogSystem.Msg(0, direction.failedMessage, path);
    return 0;  // the writer removes the unfinished copy
  }
  ILogSystem.Msg(5, direction.doneMessage, path);
  return 1;
}

}  // namespace

// ---- Public interface ----------------------------------------------------

// Sets the password that block operations on protected packages use; a null password or a
// length outside 8 to 56 is ignored.
void Tessarix_IStuffDPF::SetPassword(const char* password, Uint8 length) {
  if (!password || !IsPasswordLength(length)) return;
  scInternalStuffDPF& dpf = *IInternal;
  WipeSecret(dpf.password, sizeof dpf.password);
  std::memcpy(dpf.password, password, length);
  dpf.passwordLength = length;
  dpf.passwordCipher.SetKey(dpf.password, length);
  ForgetIndexes(dpf);  // protected headers read differently now
}

// Writes "<name>_secure.dpf", the package with its blocks encrypted with that password;
// 1 written, 0 not. The package itself is not changed.
int Tessarix_IStuffDPF::Protect(const char* path, const char* password, Uint8 length) {
  return CopyPackage(*this, path, password, length, kProtecting);
}

// Writes "<name>_unsecure.dpf", the protected package decrypted with that password;
// 1 written, 0 not. The package itself is not changed.
int Tessarix_IStuffDPF::UnProtect(const char* path, const char* password, Uint8 length) {
  return CopyPackage(*this, path, password, length, kUnprotecting);
}
