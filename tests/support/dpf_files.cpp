// dpf_files.cpp - helpers for the package suites.

#include "dpf_files.h"

#include <cstring>

#include "internal/checksum.h"
#include "internal/dpf.h"
#include "internal/little_endian.h"
#include "tsx_test.h"

namespace tsx::test::dpf {

std::string Signature() {
  // The bytes are copied from kBlockSignature, kSignatureSize of them.
  return std::string(reinterpret_cast<const char*>(tsx::dpf::kBlockSignature), tsx::dpf::kSignatureSize);
}

// Four bytes from `offset` must lie inside `bytes`; nothing here checks that.
std::uint32_t Le32(const std::string& bytes, std::size_t offset) {
  return tsx::le::Get32(reinterpret_cast<const unsigned char*>(bytes.data() + offset));
}

void PutLe32(std::string& bytes, std::size_t offset, std::uint32_t value) {
  tsx::le::Put32(reinterpret_cast<unsigned char*>(&bytes[offset]), value);
}

std::string PlainHeader(const std::string& package) {
  // The header record is the 512 bytes after the first 8. That is why the block area starts at 8 +
  // 512 = 520.
  std::string plain = package.substr(8, 512);
  tsx::dpf::Blowfish cipher;
  tsx::dpf::KeyWithPackageKey(cipher);
  // Decryption works on a copy, so the package bytes passed in stay encrypted.
  cipher.Decrypt(&plain[0], plain.size());
  return plain;
}

// `plain` should be the 512 bytes PlainHeader gave. Another length would make replace shift the
// block area away from 520.
void PutPlainHeader(std::string& package, const std::string& plain) {
  std::string stored = plain;
  tsx::dpf::Blowfish cipher;
  tsx::dpf::KeyWithPackageKey(cipher);
  cipher.Encrypt(&stored[0], stored.size());
  package.replace(8, 512, stored);
}

std::uint32_t AreaCrc(const std::string& package) {
  // The CRC starts from 0 and covers everything from byte 520 to the end, so rewriting the header
  // never changes it.
  return tsx::checksum::Crc32Update(0, package.data() + kBlockAreaStart, package.size() - kBlockAreaStart);
}

// The CRC of the damaged bytes is stored at offset 96 of the plain header, which is then encrypted
// and written back.
void Reseal(const std::string& path) {
  std::string package = ReadFile(path);
  std::string plain = PlainHeader(package);
  PutLe32(plain, 96, AreaCrc(package));
  PutPlainHeader(package, plain);
  WriteFile(path, package);
}

std::string V3Package(const std::vector<V3Block>& blocks) {
  // The header is 256 zero bytes with fixed text at offsets 0, 8 and 37.
  std::string bytes(256, '\0');
  std::memcpy(&bytes[0], "DPFv3.0", 7);
  std::memcpy(&bytes[8], "(c) old maker", 13);
  std::memcpy(&bytes[37], "Mon Jan  1 10:00:00 2001", 24);
  for (const V3Block& block : blocks) {
    bytes += "\xB7" "BlockData\xB7";
    // Each field record is 46 bytes: name in 32, type in 5, method in 1, then the declared size
    // and the stored length. Names must fit in 32 bytes and types in 5.
    std::string fields(32 + 5 + 1 + 8, '\0');
    std::memcpy(&fields[0], block.name.data(), block.name.size());
    std::memcpy(&fields[32], block.type.data(), block.type.size());
    fields[37] = static_cast<char>(block.method);
    // The declared size and the stored byte count are written independently, and nothing checks
    // that they agree.
    PutLe32(fields, 38, block.size);
    PutLe32(fields, 42, static_cast<std::uint32_t>(block.stored.size()));
    bytes += fields + block.stored;
  }
  return bytes;
}

DPF_BlockData Named(const char* name, const char* type) {
  DPF_BlockData record{};
  // Copying at most size - 1 bytes leaves the zeroed last byte in place, so long names are cut off
  // but still terminated.
  std::strncpy(record.name, name, sizeof record.name - 1);
  std::strncpy(record.type, type, sizeof record.type - 1);
  return record;
}

DPF_BlockData Block(const char* name, const char* type, Uint8 method, std::string& data) {
  DPF_BlockData record = Named(name, type);
  record.storedmethod = method;
  record.size = static_cast<Uint32>(data.size());
  // The record points into the caller's string, which must outlive it; an empty string gives a
  // null pointer.
  record.data = data.empty() ? nullptr : &data[0];
  return record;
}

std::string LoadBlockBytes(int handle, const char* type, const char* name) {
  DPF_BlockData record{};
  const int size = IStuffDPF->LoadBlock(handle, type, name, &record);
  std::string bytes = size > 0 ? std::string(record.data, size) : std::string();
  // FreeBlock runs even when loading failed, and a size of 0 or less gives an empty string.
  IStuffDPF->FreeBlock(&record);
  return bytes;
}

}  // namespace tsx::test::dpf
