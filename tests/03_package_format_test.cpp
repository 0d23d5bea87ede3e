// DPF package format: the cipher against the published Blowfish vectors, this format's byte
// order and sign-extending key schedule, and the check value kept across changes.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "internal/checksum.h"
#include "internal/dpf.h"
#include "internal/little_endian.h"
#include "platform/platform.h"
#include "tsx_test.h"

namespace {

// Bytes of a hexadecimal text.
std::vector<unsigned char> Hex(const char* text) {
  std::vector<unsigned char> bytes;
  for (std::size_t i = 0; text[i] && text[i + 1]; i += 2) bytes.push_back(static_cast<unsigned char>(std::stoi(std::string(text + i, 2), nullptr, 16)));
  return bytes;
}

// A published (big-endian) group in this format's byte order: each 4-byte half reversed.
std::vector<unsigned char> SwapHalves(std::vector<unsigned char> group) {
  std::reverse(group.begin(), group.begin() + 4);
  std::reverse(group.begin() + 4, group.end());
  return group;
}

struct Vector {
  const char* key;
  const char* plain;
  const char* cipher;
};

// Eric Young's Blowfish test vectors whose key bytes are all below 0x80.
const Vector kPublishedVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
    {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
    {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
};

// Encrypts one group in this format's order with a key.
std::vector<unsigned char> EncryptGroup(const std::vector<unsigned char>& key, std::vector<unsigned char> group) {
  tsx::dpf::Blowfish cipher;
  cipher.SetKey(key.data(), key.size());
  cipher.Encrypt(group.data(), group.size());
  return group;
}

}  // namespace

TEST(PackageCipher, MatchesThePublishedVectorsInLittleEndianHalves) {
  for (const Vector& vector : kPublishedVectors) {
    SCOPED_TRACE(vector.key);
    const auto key = Hex(vector.key);
    const auto encrypted = EncryptGroup(key, SwapHalves(Hex(vector.plain)));
    EXPECT_EQ(encrypted, SwapHalves(Hex(vector.cipher)));

    tsx::dpf::Blowfish cipher;
    cipher.SetKey(key.data(), key.size());
    auto decrypted = encrypted;
    cipher.Decrypt(decrypted.data(), decrypted.size());
    EXPECT_EQ(decrypted, SwapHalves(Hex(vector.plain)));
  }
}

TEST(PackageCipher, KeyBytesFrom0x80AreSignExtended) {
  // Read with its sign, 00 00 00 FF builds the word FFFFFFFF, as the published key
  // FFFFFFFFFFFFFFFF does; the common unsigned reading would build 000000FF instead.
  const auto key = Hex("000000FF000000FF");
  EXPECT_EQ(EncryptGroup(key, SwapHalves(Hex("FFFFFFFFFFFFFFFF"))), SwapHalves(Hex("51866FD5B85ECB8A")));
  EXPECT_EQ(EncryptGroup(key, SwapHalves(Hex("0000000000000000"))), SwapHalves(Hex("F21E9A77B71C49BC")));
  // The bits a high byte sets above itself survive the following shifts: 00 80 00 00 builds
  // FF800000, the word that FF 80 00 00 builds under either reading.
  EXPECT_EQ(EncryptGroup(Hex("0080000000800000"), Hex("0000000000000000")),
            EncryptGroup(Hex("FF800000FF800000"), Hex("0000000000000000")));
}

TEST(PackageCipher, GroupHalvesAreReadLittleEndian) {
  tsx::dpf::Blowfish cipher;
  const auto key = Hex("0123456701234567");
  cipher.SetKey(key.data(), key.size());
  unsigned char group[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  cipher.Encrypt(group, sizeof group);
  std::uint32_t left = 0x04030201u, right = 0x08070605u;
  cipher.EncryptHalves(left, right);
  EXPECT_EQ(tsx::le::Get32(group), left);
  EXPECT_EQ(tsx::le::Get32(group + 4), right);
}

TEST(PackageCipher, PackageKeyRoundTripsAHeaderRecord) {
  tsx::dpf::Blowfish cipher;
  tsx::dpf::KeyWithPackageKey(cipher);
  std::vector<unsigned char> record(512);
  for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<unsigned char>(i * 7);
  auto stored = record;
  cipher.Encrypt(stored.data(), stored.size());
  EXPECT_NE(stored, record);
  cipher.Decrypt(stored.data(), stored.size());
  EXPECT_EQ(stored, record);
}

TEST(PackageCheckValue, ChangeInsideTheAreaCombinesLikeARecompute) {
  std::vector<unsigned char> area(5000);
  for (std::size_t i = 0; i < area.size(); ++i) area[i] = static_cast<unsigned char>(i * 31 + 7);
  for (std::size_t at : {std::size_t{0}, std::size_t{1234}, area.size() - 64}) {
    SCOPED_TRACE(at);
    auto changed = area;
    for (std::size_t i = 0; i < 64; ++i) changed[at + i] ^= static_cast<unsigned char>(i + 1);
    const std::uint32_t before = tsx::checksum::Crc32Update(0, area.data(), area.size());
    const std::uint32_t combined = tsx::dpf::Crc32AfterChange(before, area.data() + at, changed.data() + at, 64,
                                                              area.size() - at - 64);
    EXPECT_EQ(combined, tsx::checksum::Crc32Update(0, changed.data(), changed.size()));
  }
}

TEST(PackageScan, OnlyAWholeSignatureStartsABlock) {
  // B7 bytes, a signature cut short and one near the end of the file are no blocks.
  const std::string signature(reinterpret_cast<const char*>(tsx::dpf::kBlockSignature), 16);
  const std::string header(64, 'h');
  std::string bytes = std::string(10, '\xB7') + signature.substr(0, 9) + "xx" + signature + header + "\xB7\xAE";
  tsx::test::WriteFile("scan.bin", bytes);
  const int descriptor = tsx::platform::OpenReadOnly("scan.bin");
  ASSERT_GE(descriptor, 0);
  const auto first = tsx::dpf::ScanForBlock(descriptor, 0);
  EXPECT_EQ(first.status, tsx::dpf::ScanStatus::kFound);
  EXPECT_EQ(first.signatureOffset, 21);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.header), 64), header);
  EXPECT_EQ(tsx::dpf::ScanForBlock(descriptor, first.dataOffset).status, tsx::dpf::ScanStatus::kEnd);
  tsx::platform::CloseFile(descriptor);

  // A signature with a cut header is reported as such; one with nothing after it too.
  tsx::test::WriteFile("scan.bin", signature + "abc");
  const int cut = tsx::platform::OpenReadOnly("scan.bin");
  EXPECT_EQ(tsx::dpf::ScanForBlock(cut, 0).status, tsx::dpf::ScanStatus::kShortHeader);
  tsx::platform::CloseFile(cut);
  tsx::test::WriteFile("scan.bin", "zz" + signature);
  const int bare = tsx::platform::OpenReadOnly("scan.bin");
  EXPECT_EQ(tsx::dpf::ScanForBlock(bare, 0).status, tsx::dpf::ScanStatus::kNoHeader);
  tsx::platform::CloseFile(bare);
}

TEST(PackageScan, FindsASignatureAcrossReadPieces) {
  const std::string signature(reinterpret_cast<const char*>(tsx::dpf::kBlockSignature), 16);
  for (std::size_t filler : {std::size_t{70}, std::size_t{79}, std::size_t{300}, std::size_t{5110}, std::size_t{70000}}) {
    SCOPED_TRACE(filler);
    tsx::test::WriteFile("scan.bin", std::string(filler, '\xB7') + signature + std::string(64, 'h'));
    const int descriptor = tsx::platform::OpenReadOnly("scan.bin");
    const auto step = tsx::dpf::ScanForBlock(descriptor, 0);
    EXPECT_EQ(step.status, tsx::dpf::ScanStatus::kFound);
    EXPECT_EQ(step.signatureOffset, static_cast<long long>(filler));
    tsx::platform::CloseFile(descriptor);
  }
}
