// DPF protection: passwords, protected and unprotected copies, and what a protected package
// refuses without its password.

#include <cstdio>
#include <string>

#include "dpf_files.h"
#include "platform/platform.h"
#include "tsx_test.h"

using tsx::test::LogContains;
using tsx::test::LogText;
using tsx::test::ReadFile;
using tsx::test::WriteFile;
using namespace tsx::test::dpf;

namespace {

// The 8 passed beside it is its byte count. Protect uses the password only for its own run, so
// tests that read the copy afterwards also hand it to SetPassword.
constexpr char kPassword[] = "s3cretPW";              // 8 bytes
// Sixteen bytes, and different from kPassword in every byte, so a copy made with one cannot be
// read under the other.
constexpr char kOtherPassword[] = "another password";  // 16 bytes
// Kept as a std::string so that size() counts every byte. PasswordsWithBytesFrom0x80Work passes
// that count as the length.
const std::string kHighPassword = "p\xE4\xDF w\xF6rd\xFF\x80!";  // bytes of 0x80 and more

// Every test starts from the package this fixture builds: three live blocks and one deleted block.
// Protected and unprotected copies therefore have to carry both kinds of record.
class ProtectionTest : public tsx::test::EngineTest {
 protected:
  bool WantsScreen() const override { return false; }

  void SetUp() override {
    EngineTest::SetUp();
    // Protect and UnProtect derive their output names from the input path. Removing the copies
    // that an earlier run may have left is what lets the FileExists checks below mean something.
    for (const char* path : {"game.dpf", "game_secure.dpf", "game_secure_unsecure.dpf", "game_unsecure.dpf"})
      std::remove(path);
    const int handle = IStuffDPF->Create("game.dpf");
    ASSERT_GT(handle, 0);
    // The methods follow the numbering used in the package tests: 0 is compressed, 1 is stored and
    // 2 is scrambled. The three kinds of block all pass through encryption.
    Add(handle, "hero", "IMG", 0, Image());
    Add(handle, "theme", "MUS", 1, "la la la la la la");
    // The block is added and then deleted, so the package holds one deleted record. GetNumBlock
    // still counts it, giving 4, and GetNumDelBlock gives 1.
    Add(handle, "gone", "TXT", 2, "to be deleted");
    Add(handle, "keys", "TXT", 2, "scrambled text of thirty-one b.");
    DPF_BlockData record = Named("gone", "TXT");
    ASSERT_EQ(IStuffDPF->Delete(handle, &record), 1);
    IStuffDPF->Close(handle);
  }

  // 6000 bytes that vary without repeating in a short cycle. For example, i=100 gives 10000>>6 =
  // 156.
  static std::string Image() {
    std::string bytes(6000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * i) >> 6);
    return bytes;
  }

  // The block name is streamed into the failure message, so a failed add says which block it was.
  static void Add(int handle, const char* name, const char* type, Uint8 method, std::string data) {
    DPF_BlockData record = Block(name, type, method, data);
    EXPECT_GT(IStuffDPF->AddData(handle, &record), 0) << name;
  }



  // Every block of an open package loads back as written.
  void ExpectOriginalBlocks(int handle) {
    EXPECT_EQ(LoadBlockBytes(handle, "IMG", "hero"), Image());
    EXPECT_EQ(LoadBlockBytes(handle, "MUS", "theme"), "la la la la la la");
    EXPECT_EQ(LoadBlockBytes(handle, "TXT", "keys"), "scrambled text of thirty-one b.");
    // The count of 4 includes the deleted "gone" record, which stays in the file until a compact.
    EXPECT_EQ(IStuffDPF->GetNumBlock(handle), 4);
    EXPECT_EQ(IStuffDPF->GetNumDelBlock(handle), 1);
  }
};

}  // namespace

TEST_F(ProtectionTest, ProtectWritesAnEncryptedCopyAndLeavesThePackage) {
  const std::string original = ReadFile("game.dpf");
  EXPECT_EQ(IStuffDPF->Protect("game.dpf", kPassword, 8), 1);
  EXPECT_TRUE(LogContains(" \xB7 [IStuffDPF->Protect('game.dpf')] Info: protect process was completed successfully.\n"));
  EXPECT_EQ(ReadFile("game.dpf"), original);
  const std::string secure = ReadFile("game_secure.dpf");
  // The copy has the same size as the source, so protection encrypts the records where they stand
  // and adds nothing.
  ASSERT_EQ(secure.size(), original.size());
  EXPECT_EQ(secure.find("hero"), std::string::npos);
  EXPECT_EQ(secure.find("la la la"), std::string::npos);
  // The 16-byte block signature right after the 520-byte file header stays readable, so blocks can
  // still be walked without the key.
  EXPECT_EQ(secure.substr(520, 16), Signature());
  // Byte 93 of the decrypted header marks protection. It is 1 here, while a freshly created
  // package has 0.
  EXPECT_EQ(PlainHeader(secure)[93], 1);

  // It opens without the password (header and check value are readable) but keeps its blocks.
  const int handle = IStuffDPF->Open("game_secure.dpf");
  ASSERT_GT(handle, 0);
  // IsProtected takes no handle. Here it answers 1 straight after the protected copy is opened.
  EXPECT_EQ(IStuffDPF->IsProtected(), 1);
  DPF_BlockData record{};
  // Each refused access logs the name of its own method: LoadBlock, Find for FindFirst, AddData
  // and Compact.
  EXPECT_EQ(IStuffDPF->LoadBlock(handle, "IMG", "hero", &record), 0);
  EXPECT_TRUE(LogContains("[IStuffDPF->LoadBlock(" + std::to_string(handle) +
                     ",'IMG','hero')] Error: the given DPF is protected and the key was not set.\n"));
  EXPECT_EQ(IStuffDPF->FindFirst(handle, &record), 0);
  EXPECT_TRUE(LogContains("[IStuffDPF->Find(" + std::to_string(handle) + ")] Error: the given DPF is protected and the key was not set.\n"));
  std::string data = "new";
  record = Block("new", "TXT", 1, data);
  EXPECT_EQ(IStuffDPF->AddData(handle, &record), 0);
  EXPECT_TRUE(LogContains("[IStuffDPF->AddData(" + std::to_string(handle) + ",'new')] Error: the given DPF is protected and the key was not set.\n"));
  EXPECT_EQ(IStuffDPF->Compact("game_secure.dpf"), 0);
  EXPECT_TRUE(LogContains("[IStuffDPF->Compact('game_secure.dpf')] Error: the given DPF is protected and the key was not set.\n"));

  // The password takes effect on the handle that is already open. No reopen is needed before the
  // blocks load.
  IStuffDPF->SetPassword(kPassword, 8);
  ExpectOriginalBlocks(handle);
  Add(handle, "added", "TXT", 0, "added under the password");
  EXPECT_EQ(LoadBlockBytes(handle, "TXT", "added"), "added under the password");
  IStuffDPF->Close(handle);
  const std::string grown = ReadFile("game_secure.dpf");
  // Even after a block is added under the password, the check value at header offset 96 still
  // equals the CRC of the whole area.
  EXPECT_EQ(Le32(PlainHeader(grown), 96), AreaCrc(grown));
  // The password is never written to the log.
  EXPECT_EQ(LogText().find(kPassword), std::string::npos);
}

TEST_F(ProtectionTest, UnprotectGivesBackTheSameBlockRecords) {
  ASSERT_EQ(IStuffDPF->Protect("game.dpf", kPassword, 8), 1);
  IStuffDPF->SetPassword(kPassword, 8);
  ASSERT_EQ(IStuffDPF->UnProtect("game_secure.dpf", kPassword, 8), 1);
  EXPECT_TRUE(LogContains("[IStuffDPF->UnProtect('game_secure.dpf')] Info: unprotect process was completed successfully.\n"));
  const std::string original = ReadFile("game.dpf");
  const std::string unsecure = ReadFile("game_secure_unsecure.dpf");
  // Everything after the 520-byte file header comes back byte for byte.
  EXPECT_EQ(unsecure.substr(520), original.substr(520));
  const std::string before = PlainHeader(original), after = PlainHeader(unsecure);
  EXPECT_EQ(after.substr(0, 61), before.substr(0, 61));
  // Bytes 61 to 92 are left out of the comparison. At creation they repeat the creation date held
  // at 29, and unprotecting may rewrite them.
  EXPECT_EQ(after.substr(93), before.substr(93));
  // The 8-byte version string sits outside the encrypted header.
  EXPECT_EQ(unsecure.substr(0, 8), original.substr(0, 8));
}

TEST_F(ProtectionTest, UnprotectWorksWithoutAPasswordSetBeforehand) {
  ASSERT_EQ(IStuffDPF->Protect("game.dpf", kPassword, 8), 1);
  ASSERT_EQ(IStuffDPF->UnProtect("game_secure.dpf", kPassword, 8), 1);
  EXPECT_EQ(ReadFile("game_secure_unsecure.dpf").substr(520), ReadFile("game.dpf").substr(520));
  // The run's password did not stay in force.
  const int handle = IStuffDPF->Open("game_secure.dpf");
  DPF_BlockData record{};
  EXPECT_EQ(IStuffDPF->LoadBlock(handle, "IMG", "hero", &record), 0);
  IStuffDPF->Close(handle);
}

TEST_F(ProtectionTest, AWrongPasswordNeverYieldsTheData) {
  ASSERT_EQ(IStuffDPF->Protect("game.dpf", kPassword, 8), 1);
  IStuffDPF->SetPassword(kOtherPassword, 16);
  const int handle = IStuffDPF->Open("game_secure.dpf");
  ASSERT_GT(handle, 0);
  // With the wrong key, LoadBlockBytes returns an empty string rather than wrongly decrypted
  // bytes.
  EXPECT_EQ(LoadBlockBytes(handle, "IMG", "hero"), "");
  EXPECT_EQ(LoadBlockBytes(handle, "MUS", "theme"), "");
  IStuffDPF->Close(handle);

  EXPECT_EQ(IStuffDPF->UnProtect("game_secure.dpf", kOtherPassword, 16), 0);
  EXPECT_TRUE(LogContains("[IStuffDPF->UnProtect('game_secure.dpf')] Error: unprotect process has failed. Is right the password?\n"));
  // A failed unprotect leaves no partial output file behind.
  EXPECT_FALSE(tsx::platform::FileExists("game_secure_unsecure.dpf"));
}

TEST_F(ProtectionTest, RefusesTheWrongDirectionAndBadPasswords) {
  EXPECT_EQ(IStuffDPF->UnProtect("game.dpf", kPassword, 8), 0);
  EXPECT_TRUE(LogContains("[IStuffDPF->UnProtect('game.dpf')] Info: the given DPF is already unprotected.\n"));
  EXPECT_FALSE(tsx::platform::FileExists("game_unsecure.dpf"));

  ASSERT_EQ(IStuffDPF->Protect("game.dpf", kPassword, 8), 1);
  const std::string secure = ReadFile("game_secure.dpf");
  EXPECT_EQ(IStuffDPF->Protect("game_secure.dpf", kPassword, 8), 0);
  EXPECT_TRUE(LogContains("[IStuffDPF->Protect('game_secure.dpf')] Info: the given DPF is already protected.\n"));
  EXPECT_FALSE(tsx::platform::FileExists("game_secure_secure.dpf"));

  const std::string long57(57, 'p');
  // Lengths 7 and 57 are each refused by Protect, UnProtect and SetPassword. The LoadBlock that
  // follows therefore still fails for lack of a key.
  for (Uint8 length : {Uint8{7}, Uint8{57}}) {
    SCOPED_TRACE(length);
    EXPECT_EQ(IStuffDPF->Protect("game.dpf", long57.c_str(), length), 0);
    EXPECT_EQ(IStuffDPF->UnProtect("game_secure.dpf", long57.c_str(), length), 0);
    IStuffDPF->SetPassword(long57.c_str(), length);  // ignored: still no password
    const int handle = IStuffDPF->Open("game_secure.dpf");
    DPF_BlockData record{};
    EXPECT_EQ(IStuffDPF->LoadBlock(handle, "IMG", "hero", &record), 0);
    IStuffDPF->Close(handle);
  }
  EXPECT_EQ(IStuffDPF->Protect(nullptr, kPassword, 8), 0);
  EXPECT_EQ(IStuffDPF->Protect("game.dpf", nullptr, 8), 0);
  EXPECT_EQ(IStuffDPF->Protect(std::string(246, 'x').c_str(), kPassword, 8), 0);
  // None of the refused calls touched the copy made earlier.
  EXPECT_EQ(ReadFile("game_secure.dpf"), secure);
}

TEST_F(ProtectionTest, ARunWithAnotherPasswordKeepsTheOneInForce) {
  ASSERT_EQ(IStuffDPF->Protect("game.dpf", kPassword, 8), 1);
  IStuffDPF->SetPassword(kPassword, 8);
  // Moves the first copy aside so the second Protect writes game_secure.dpf anew and both copies
  // exist together.
  std::rename("game_secure.dpf", "first.dpf");
  ASSERT_EQ(IStuffDPF->Protect("game.dpf", kOtherPassword, 16), 1);
  const int handle = IStuffDPF->Open("first.dpf");
  // first.dpf still loads under kPassword, set before the second run. The second run's
  // kOtherPassword did not replace it.
  ExpectOriginalBlocks(handle);
  IStuffDPF->Close(handle);
  const int other = IStuffDPF->Open("game_secure.dpf");
  EXPECT_EQ(LoadBlockBytes(other, "IMG", "hero"), "");
  IStuffDPF->Close(other);
  std::remove("first.dpf");
}

TEST_F(ProtectionTest, PasswordsWithBytesFrom0x80Work) {
  const auto length = static_cast<Uint8>(kHighPassword.size());
  // The password's high bytes go through the key schedule that sign-extends bytes from 0x80, which
  // is checked on its own in the format tests.
  ASSERT_EQ(IStuffDPF->Protect("game.dpf", kHighPassword.c_str(), length), 1);
  IStuffDPF->SetPassword(kHighPassword.c_str(), length);
  const int handle = IStuffDPF->Open("game_secure.dpf");
  ExpectOriginalBlocks(handle);
  IStuffDPF->Close(handle);
}
