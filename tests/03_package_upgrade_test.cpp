// DPF version 3 packages: conversion to version 4 when opened, the renamed old file, and
// legacy files that are damaged or cut short.

#include <cstdio>
#include <string>

#include <ucl/ucl.h>

#include "dpf_files.h"
#include "platform/platform.h"
#include "tsx_test.h"

using tsx::test::LogContains;
using tsx::test::ReadFile;
using tsx::test::WriteFile;
using namespace tsx::test::dpf;

namespace {

// Writes version 3 packages with V3Package and checks what Open makes of them.
class UpgradeTest : public tsx::test::EngineTest {
 protected:
  bool WantsScreen() const override { return false; }



  // NRV2B-compressed bytes, as version 3 stored them.
  static std::string Compressed(const std::string& data) {
    // Room for input that does not compress: size plus an eighth plus 256. For the 3021-byte
    // Text() that is 3021 + 377 + 256 = 3654.
    std::string packed(data.size() + data.size() / 8 + 256, '\0');
    ucl_uint length = static_cast<ucl_uint>(packed.size());
    // Compression level 6 with no callback or extra parameters. Anything but UCL_E_OK fails the
    // test.
    EXPECT_EQ(ucl_nrv2b_99_compress(reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                                    reinterpret_cast<unsigned char*>(&packed[0]), &length, nullptr, 6, nullptr,
                                    nullptr),
              UCL_E_OK);
    // UCL writes the real packed length back through the pointer. The buffer is cut to that
    // length.
    packed.resize(length);
    return packed;
  }

  static std::string Text() { return std::string(3000, 'w') + "end of the level text"; }

  static std::vector<V3Block> Blocks() {
    // level1 is compressed with method 0, carries its unpacked size and holds the packed bytes.
    // The DELE-typed "old" block is not imported, which is why the log counts 2 blocks.
    return {{"level1", "FILE", 0, static_cast<std::uint32_t>(Text().size()), Compressed(Text())},
            {"old", "DELE", 1, 5, "gone!"},
            {"tune", "MUS", 1, 9, "do re mi!"}};
  }
};

}  // namespace

TEST_F(UpgradeTest, OpeningAVersion3PackageConvertsIt) {
  const std::string legacy = V3Package(Blocks());
  WriteFile("old.pack.dpf", legacy);
  std::remove("old.pack_v3.dpf");
  const int handle = IStuffDPF->Open("old.pack.dpf");
  ASSERT_GT(handle, 0);
  // The conversion is logged under Update3to4 before Open reports the update under its own name.
  EXPECT_TRUE(LogContains("\n \xB7 [IStuffDPF->Update3to4('old.pack.dpf')] Info: creating new DPF v4.0...\n"));
  EXPECT_TRUE(LogContains("   ->  Imported block 1 - Name 'level1' - Type 'FILE' - Size 0 Kb\n"));
  EXPECT_TRUE(LogContains("   ->  Imported block 2 - Name 'tune' - Type 'MUS' - Size 0 Kb\n"));
  EXPECT_TRUE(LogContains("   - Total blocks imported: 2\n"));
  // "old.pack.dpf" becomes "old.pack_v3.dpf". The next test shows that a path with no dot gives
  // "_v3.dpf".
  EXPECT_TRUE(LogContains("   - Original DPF v3.0 was renamed to old.pack_v3.dpf\n\n"));
  EXPECT_TRUE(LogContains(" \xB7 [IStuffDPF->Open('old.pack.dpf')] Info: the given DPF was updated from v3.0 to v4.0.\n"));
  EXPECT_EQ(ReadFile("old.pack_v3.dpf"), legacy);
  // The working file tmp.dpf used by the conversion is gone once it succeeds.
  EXPECT_FALSE(tsx::platform::FileExists("tmp.dpf"));

  EXPECT_STREQ(IStuffDPF->GetName(), "DPFv4.0");
  EXPECT_STREQ(IStuffDPF->GetCopyright(), "(c) old maker");
  EXPECT_STREQ(IStuffDPF->GetCreateDate(), "Mon Jan  1 10:00:00 2001");
  EXPECT_EQ(IStuffDPF->GetNumBlock(handle), 2);
  EXPECT_EQ(LoadBlockBytes(handle, "FILE", "level1"), Text());
  EXPECT_EQ(LoadBlockBytes(handle, "MUS", "tune"), "do re mi!");
  IStuffDPF->Close(handle);
  const std::string converted = ReadFile("old.pack.dpf");
  EXPECT_EQ(converted.substr(0, 8), std::string("DPFv4.0\0", 8));
  // The converted file carries the version 4 marker and a check value that matches its area.
  EXPECT_EQ(Le32(PlainHeader(converted), 96), AreaCrc(converted));
}

TEST_F(UpgradeTest, APathWithoutADotAfterItsFirstCharacterKeepsTheOldFileAsV3Dpf) {
  WriteFile("legacy", V3Package(Blocks()));
  std::remove("_v3.dpf");
  const int handle = IStuffDPF->Open("legacy");
  ASSERT_GT(handle, 0);
  EXPECT_TRUE(tsx::platform::FileExists("_v3.dpf"));
  IStuffDPF->Close(handle);
  std::remove("_v3.dpf");
}

TEST_F(UpgradeTest, ADamagedVersion3PackageIsLeftAsItWas) {
  std::string wrongMarker = V3Package(Blocks());
  // Byte 256+3 falls inside the first block's marker in V3Package's layout. Changing it makes the
  // header block fail to match.
  wrongMarker[256 + 3] = 'X';
  std::string hugeSize = V3Package(Blocks());
  // Sets the first block's packed size in V3Package's layout far beyond the end of the file.
  PutLe32(hugeSize, 256 + 11 + 42, 0x7FFFFFFF);
  const std::string full = V3Package(Blocks());
  struct Case {
    const char* label;
    std::string bytes;
    const char* message;  // null: no message of its own
  };
  // Only some failures add an Update3to4 message. Cuts in the header, in a marker or in the fields
  // give just the general Open error.
  const Case cases[] = {
      {"marker", wrongMarker, "Error: header block does not match.\n"},
      {"packed size beyond the file", hugeSize, "Error: data block is corrupted.\n"},
      {"cut in the data", full.substr(0, full.size() - 3), "Error: data block is corrupted.\n"},
      {"cut in a marker", full.substr(0, 256 + 5), nullptr},
      {"cut in the fields", full.substr(0, 256 + 11 + 20), nullptr},
      {"cut in the header", full.substr(0, 100), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WriteFile("broken.dpf", c.bytes);
    std::remove("broken_v3.dpf");
    EXPECT_EQ(IStuffDPF->Open("broken.dpf"), 0);
    EXPECT_TRUE(LogContains(" \xB7 [IStuffDPF->Open('broken.dpf')] Error: it was not possible to update the given DPF "
                       "from v3.0 to v4.0.\n"));
    if (c.message) {
      EXPECT_TRUE(LogContains(std::string("[IStuffDPF->Update3to4('broken.dpf')] ") + c.message));
    }
    // On each failure the old file is left byte for byte, and neither the renamed copy nor tmp.dpf
    // is left behind.
    EXPECT_EQ(ReadFile("broken.dpf"), c.bytes);
    EXPECT_FALSE(tsx::platform::FileExists("broken_v3.dpf"));
    EXPECT_FALSE(tsx::platform::FileExists("tmp.dpf"));
  }
}

// Names already taken are skipped, and the first free numbered name receives the old file. Here
// that is _v3_3.dpf after _v3.dpf and _v3_2.dpf.
TEST_F(UpgradeTest, AnOldFileAlreadyKeptUnderTheV3NameIsNeverReplaced) {
  const std::string earlier = "the original of an earlier conversion";
  WriteFile("_v3.dpf", earlier);
  WriteFile("_v3_2.dpf", earlier + " (second)");
  std::remove("_v3_3.dpf");
  const std::string legacy = V3Package(Blocks());
  WriteFile("legacy", legacy);

  const int handle = IStuffDPF->Open("legacy");
  ASSERT_GT(handle, 0);
  EXPECT_EQ(LoadBlockBytes(handle, "MUS", "tune"), "do re mi!");
  IStuffDPF->Close(handle);
  EXPECT_EQ(ReadFile("_v3.dpf"), earlier);
  EXPECT_EQ(ReadFile("_v3_2.dpf"), earlier + " (second)");
  EXPECT_EQ(ReadFile("_v3_3.dpf"), legacy);
  EXPECT_TRUE(LogContains("   - Original DPF v3.0 was renamed to _v3_3.dpf\n\n"));
  for (const char* path : {"_v3.dpf", "_v3_2.dpf", "_v3_3.dpf"}) std::remove(path);
}
