// DPF package manager: create, open, add, load, find, delete, compact, statistics, the handle
// table and the verified-package list, checked against the bytes of the files themselves.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "dpf_files.h"
#include "package_faults.h"
#include "platform/platform.h"
#include "tsx_test.h"

using tsx::test::FailingPackageFlush;
using tsx::test::FileSizeLimit;
using tsx::test::LogContains;
using tsx::test::ReadFile;
using tsx::test::WriteFile;
using namespace tsx::test::dpf;

namespace {

// The engine started without a screen; packages live in the suite's scratch directory.
class PackageTest : public tsx::test::EngineTest {
 protected:
  bool WantsScreen() const override { return false; }

  // A fresh package at that path, opened; its handle.
  int CreatePackage(const char* path) {
    // Removes any file left by an earlier run, so each test starts from a new package.
    std::remove(path);
    const int handle = IStuffDPF->Create(path);
    EXPECT_GT(handle, 0);
    return handle;
  }

  // Adds a block and expects it to be stored.
  void Add(int handle, const char* name, const char* type, Uint8 method, std::string data) {
    DPF_BlockData record = Block(name, type, method, data);
    const int packed = IStuffDPF->AddData(handle, &record);
    // AddData returns 0 for an empty block even though it stores it, as the empty1 and empty2
    // cases show. Only non-empty data is expected to give a positive count.
    if (!data.empty()) {
      EXPECT_GT(packed, 0) << name;
    }
  }
};

// Data that compresses but is not trivial.
std::string Pattern(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  // Byte i is (i*seed/7 + i/32) & 0xFF. For example, seed 13 and i=100 give 1300/7 = 185, plus 3,
  // which is 188.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * seed / 7 + (i >> 5)) & 0xFF);
  return bytes;
}

}  // namespace

TEST_F(PackageTest, InitCreatesTheManagerAndQuitDeletesIt) {
  EXPECT_NE(IStuffDPF, nullptr);
  EXPECT_TRUE(LogContains(" \xB7 [IStuffDPF] Interfaz created.\n"));
  // Quit deletes the manager and logs it. The Init after it restores the engine so the fixture's
  // teardown finds it running.
  Tessarix.Quit();
  EXPECT_TRUE(LogContains(" \xB7 [IStuffDPF] Interfaz deleted.\n"));
  ASSERT_EQ(Tessarix.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO), 1);
}

TEST_F(PackageTest, CreateWritesAnEmpty520BytePackage) {
  const int handle = CreatePackage("empty.dpf");
  const std::string file = ReadFile("empty.dpf");
  // 520 bytes: the 8-byte version string plus the 512-byte encrypted header, with no blocks.
  ASSERT_EQ(file.size(), 520u);
  EXPECT_EQ(file.substr(0, 8), std::string("DPFv4.0\0", 8));
  const std::string plain = PlainHeader(file);
  EXPECT_EQ(std::string(plain.c_str()), Tessarix.GetCopyright());
  // The creation date at offset 29 is 24 characters long, as in "Mon Jan  1 10:00:00 2001". Offset
  // 61 holds the same text.
  EXPECT_EQ(std::strlen(plain.c_str() + 29), 24u);
  EXPECT_STREQ(plain.c_str() + 29, plain.c_str() + 61);
  EXPECT_EQ(plain[93], 0);
  // The check value at offset 96 is 0 while the block area is empty.
  EXPECT_EQ(Le32(plain, 96), 0u);
  for (int i = 100; i < 510; ++i) ASSERT_NE(static_cast<unsigned char>(plain[i]), 255u) << i;

  EXPECT_EQ(IStuffDPF->GetNumBlock(handle), 0);
  EXPECT_EQ(IStuffDPF->GetSize(handle), 0);
  // An empty package reports a fragment value of 100.
  EXPECT_EQ(IStuffDPF->GetFragment(handle), 100);
  DPF_BlockData record{};
  EXPECT_EQ(IStuffDPF->FindFirst(handle, &record), 0);
  EXPECT_STREQ(IStuffDPF->GetName(), "DPFv4.0");
  EXPECT_STREQ(IStuffDPF->GetCopyright(), Tessarix.GetCopyright());
  EXPECT_STREQ(IStuffDPF->GetCreateDate(), plain.c_str() + 29);
  EXPECT_EQ(IStuffDPF->IsProtected(), 0);
  IStuffDPF->Close(handle);
  // Create reports a file it cannot make with -1, whereas Open reports failure with 0.
  EXPECT_EQ(IStuffDPF->Create("no-such-dir/x.dpf"), -1);
}

TEST_F(PackageTest, BlockRecordsArePaddedToWholeCipherGroups) {
  const int handle = CreatePackage("layout.dpf");
  std::string thirteen = "thirteen byte";
  DPF_BlockData record = Block("note", "TXT", TSX_DPF_METHOD_STORED, thirteen);
  EXPECT_EQ(IStuffDPF->AddData(handle, &record), 13);
  std::string file = ReadFile("layout.dpf");
  // A record is a 16-byte signature, a 64-byte header and data padded to whole 8-byte groups. 13
  // bytes of data take 16, so the file is 520+16+64+16 = 616 bytes.
  ASSERT_EQ(file.size(), 520u + 16 + 64 + 16);
  EXPECT_EQ(file.substr(520, 16), Signature());
  const std::string header = file.substr(536, 64);
  EXPECT_STREQ(header.c_str(), "note");
  EXPECT_STREQ(header.c_str() + 32, "TXT");
  // Header layout: name at 0, type at 32, method at 40, unpacked size at 44 and packed size at 48.
  // Bytes 52 to 63 are zero.
  EXPECT_EQ(header[40], 1);
  EXPECT_EQ(Le32(header, 44), 13u);
  EXPECT_EQ(Le32(header, 48), 13u);
  EXPECT_EQ(header.substr(52), std::string(12, '\0'));
  EXPECT_EQ(file.substr(600, 13), thirteen);
  // The 3 padding bytes after the data are zero.
  EXPECT_EQ(file.substr(613), std::string(3, '\0'));
  EXPECT_EQ(Le32(PlainHeader(file), 96), AreaCrc(file));

  std::string five = "fives";
  record = Block("five", "TXT", TSX_DPF_METHOD_STORED, five);
  EXPECT_EQ(IStuffDPF->AddData(handle, &record), 5);
  // Five bytes of data pad to 8, so this record adds 16+64+8 = 88 bytes.
  EXPECT_EQ(ReadFile("layout.dpf").size(), file.size() + 88);

  for (Uint8 method : {TSX_DPF_METHOD_STORED, TSX_DPF_METHOD_SCRAMBLED}) {
    const std::size_t before = ReadFile("layout.dpf").size();
    std::string nothing;
    record = Block(method == 1 ? "empty1" : "empty2", "TXT", method, nothing);
    EXPECT_EQ(IStuffDPF->AddData(handle, &record), 0);
    // An empty block still writes its signature and header, 80 bytes, while AddData returns 0.
    EXPECT_EQ(ReadFile("layout.dpf").size(), before + 80);
  }
  // Both empty blocks count, giving four blocks in all.
  EXPECT_EQ(IStuffDPF->GetNumBlock(handle), 4);
  IStuffDPF->Close(handle);
}

TEST_F(PackageTest, EveryStorageMethodLoadsBack) {
  const int handle = CreatePackage("methods.dpf");
  const std::string data = Pattern(3000, 13);
  struct Case {
    const char* name;
    Uint8 method, storedAs;
    std::size_t deliveredSize;  // the buffer LoadBlock hands out
  };
  // An unknown method such as 7 is stored as method 2, the scrambled form. Every case hands out
  // the full 3000 bytes.
  const Case cases[] = {{"ucl", 0, 0, 3000}, {"plain", 1, 1, 3000}, {"scrambled", 2, 2, 3000}, {"seven", 7, 2, 3000}};
  for (const Case& c : cases) {
    std::string copy = data;
    DPF_BlockData record = Block(c.name, "BIN", c.method, copy);
    const int packed = IStuffDPF->AddData(handle, &record);
    EXPECT_EQ(record.storedmethod, c.storedAs) << c.name;
    EXPECT_EQ(static_cast<Uint32>(packed), record.size_packed) << c.name;
    // Only method 0 shrinks the data. Stored and scrambled blocks keep packed size equal to
    // unpacked size.
    if (c.method == 0) EXPECT_LT(packed, 3000);
    else EXPECT_EQ(packed, 3000);
  }
  IStuffDPF->Close(handle);

  const int reopened = IStuffDPF->Open("methods.dpf");
  for (const Case& c : cases) EXPECT_EQ(LoadBlockBytes(reopened, "BIN", c.name), data) << c.name;

  // A stored block of 13 bytes comes in a buffer of 16 whose first 13 are the data.
  std::string thirteen = "0123456789abc";
  DPF_BlockData record = Block("thirteen", "BIN", 1, thirteen);
  IStuffDPF->AddData(reopened, &record);
  DPF_BlockData loaded{};
  EXPECT_EQ(IStuffDPF->LoadBlock(reopened, "BIN", "thirteen", &loaded), 13);
  EXPECT_EQ(std::string(loaded.data, 13), thirteen);
  EXPECT_EQ(loaded.size_packed, 13u);
  // FreeBlock releases the buffer and sets the record's data pointer to null.
  EXPECT_EQ(IStuffDPF->FreeBlock(&loaded), 1);
  EXPECT_EQ(loaded.data, nullptr);

  // Scrambled bytes are the data XOR one byte on disk.
  const std::string file = ReadFile("methods.dpf");
  const std::size_t at = file.find("scrambled");
  ASSERT_NE(at, std::string::npos);
  // The data starts right after the 64-byte header, whose first bytes are the name.
  const std::size_t dataAt = at + 64;
  // The key byte is recovered from the first data byte. The loop then checks that one byte XORs
  // every position back to the data.
  const char scramble = static_cast<char>(file[dataAt] ^ data[0]);
  for (std::size_t i = 0; i < data.size(); ++i)  // the wide middle and the byte-wise tail
    ASSERT_EQ(static_cast<char>(file[dataAt + i] ^ scramble), data[i]) << i;
  IStuffDPF->Close(reopened);
}

TEST_F(PackageTest, NamesAndTypesHaveFixedLimits) {
  const int handle = CreatePackage("names.dpf");
  std::string data = "x";
  const std::string longest(31, 'n');
  // The longest name that works has 31 characters and the longest type has 7. Each leaves room for
  // the terminating zero.
  DPF_BlockData record = Block(longest.c_str(), "SEVENCH", 1, data);
  EXPECT_EQ(IStuffDPF->AddData(handle, &record), 1);
  EXPECT_EQ(LoadBlockBytes(handle, "SEVENCH", longest.c_str()), "x");

  record = Block("ok", "TYPE", 1, data);
  std::memcpy(record.name, std::string(32, 'm').data(), 32);  // no room for the zero
  // A name filling all 32 bytes, or a type filling all 8, is refused, and neither is counted.
  EXPECT_EQ(IStuffDPF->AddData(handle, &record), 0);
  EXPECT_TRUE(LogContains("Error: name or type are too long. Maximum chars for name is 32 and 8 for type.\n"));
  record = Block("ok", "TYPE", 1, data);
  std::memcpy(record.type, "EIGHTCHR", 8);
  EXPECT_EQ(IStuffDPF->AddData(handle, &record), 0);
  EXPECT_EQ(IStuffDPF->GetNumBlock(handle), 1);

  // A name too long to exist is not found rather than cut to a name that does.
  EXPECT_EQ(LoadBlockBytes(handle, "SEVENCH", (longest + "zz").c_str()), "");
  EXPECT_TRUE(LogContains("Warning: datablock was not found in the given DPF.\n"));
  IStuffDPF->Close(handle);
}

TEST_F(PackageTest, AddingAnExistingBlockIsRefusedButAnotherTypeIsNot) {
  const int handle = CreatePackage("dup.dpf");
  Add(handle, "hero", "IMG", 0, Pattern(500, 3));
  std::string other = "other";
  DPF_BlockData record = Block("hero", "IMG", 1, other);
  EXPECT_EQ(IStuffDPF->AddData(handle, &record), 0);
  EXPECT_TRUE(LogContains(" \xB7 [IStuffDPF->AddData(" + std::to_string(handle) + ",'hero')] Warning: block already exists.\n"));
  // The refused record comes back with data null and carries the existing block's size, 500, and
  // method, 0, in place of the 5 bytes and method 1 it was sent with.
  EXPECT_EQ(record.data, nullptr);
  EXPECT_EQ(record.storedmethod, 0);
  EXPECT_EQ(record.size, 500u);

  record = Block("hero", "SND", 1, other);
  // The same name under another type is a separate block and is stored.
  EXPECT_EQ(IStuffDPF->AddData(handle, &record), 5);
  EXPECT_EQ(LoadBlockBytes(handle, "SND", "hero"), "other");
  EXPECT_EQ(LoadBlockBytes(handle, "IMG", "hero"), Pattern(500, 3));
  IStuffDPF->Close(handle);
}

TEST_F(PackageTest, DeletedBlockStaysUntilCompact) {
  int handle = CreatePackage("del.dpf");
  Add(handle, "a", "T", 0, Pattern(2000, 5));
  Add(handle, "b", "T", 1, Pattern(300, 7));
  Add(handle, "c", "T", 2, Pattern(100, 9));
  const std::string before = ReadFile("del.dpf");
  EXPECT_EQ(IStuffDPF->GetNumBlock(handle), 3);
  EXPECT_EQ(IStuffDPF->GetNumDelBlock(handle), 0);

  DPF_BlockData record = Named("b", "T");
  EXPECT_EQ(IStuffDPF->Delete(handle, &record), 1);
  EXPECT_EQ(IStuffDPF->GetNumBlock(handle), 3);
  EXPECT_EQ(IStuffDPF->GetNumDelBlock(handle), 1);
  // A deleted block cannot be found by Search, so a second Delete of it fails and logs that no
  // block was found.
  EXPECT_EQ(IStuffDPF->Search(handle, &record), 0);
  EXPECT_EQ(IStuffDPF->Delete(handle, &record), 0);
  EXPECT_TRUE(LogContains(" \xB7 [IStuffDPF->Delete(" + std::to_string(handle) + ")] Warning: datablock was not found in the given DPF.\n"));

  // Only the block's header changed: "?" over the name's first letter, type "DELETED".
  const std::string after = ReadFile("del.dpf");
  ASSERT_EQ(after.size(), before.size());
  // Finds the header by its name "b" padded with zeros to 32 bytes, followed by the type "T" at
  // offset 32.
  const std::size_t headerAt = before.find("b" + std::string(31, '\0') + "T");
  ASSERT_NE(headerAt, std::string::npos);
  EXPECT_EQ(after[headerAt], '?');
  EXPECT_EQ(after.substr(headerAt + 32, 8), std::string("DELETED\0", 8));
  EXPECT_EQ(after.substr(headerAt + 64), before.substr(headerAt + 64));
  // Bytes before the header are unchanged, and so are bytes from its data on. Delete rewrites only
  // name and type, then refreshes the check value.
  EXPECT_EQ(after.substr(520, headerAt - 520), before.substr(520, headerAt - 520));
  EXPECT_EQ(Le32(PlainHeader(after), 96), AreaCrc(after));
  const int fragment = IStuffDPF->GetFragment(handle);
  // The result is 100 minus the deleted data's share of the file in whole percent. For example, a
  // 3000-byte file gives 100 - 10 = 90.
  EXPECT_EQ(fragment, static_cast<int>(100 - 100 * 300 / after.size()));
  IStuffDPF->Close(handle);

  EXPECT_EQ(IStuffDPF->Compact("del.dpf"), 1);
  EXPECT_TRUE(LogContains("[IStuffDPF->Compact('del.dpf')] Info: compacting process was completed successfully.\n"));
  EXPECT_FALSE(tsx::platform::FileExists("dpf.tmp"));
  const std::string compacted = ReadFile("del.dpf");
  // Compact drops the deleted record whole: 80 bytes of signature and header plus its 300 bytes of
  // data padded to 304.
  EXPECT_EQ(compacted.size(), after.size() - (80 + 304));
  EXPECT_EQ(Le32(PlainHeader(compacted), 96), AreaCrc(compacted));
  handle = IStuffDPF->Open("del.dpf");
  ASSERT_GT(handle, 0);
  EXPECT_EQ(IStuffDPF->GetNumBlock(handle), 2);
  EXPECT_EQ(IStuffDPF->GetNumDelBlock(handle), 0);
  EXPECT_EQ(LoadBlockBytes(handle, "T", "a"), Pattern(2000, 5));
  EXPECT_EQ(LoadBlockBytes(handle, "T", "c"), Pattern(100, 9));
  IStuffDPF->Close(handle);

  // Nothing left to compact: refused, file untouched.
  EXPECT_EQ(IStuffDPF->Compact("del.dpf"), 0);
  EXPECT_TRUE(LogContains("[IStuffDPF->Compact('del.dpf')] Info: the given DPF does not need a compact process.\n"));
  EXPECT_EQ(ReadFile("del.dpf"), compacted);
}

TEST_F(PackageTest, CompactLeavesThePackageWhenItCannotWriteTheCopy) {
  int handle = CreatePackage("stuck.dpf");
  Add(handle, "a", "T", 1, "aaaa");
  Add(handle, "b", "T", 1, "bbbb");
  DPF_BlockData record = Named("a", "T");
  ASSERT_EQ(IStuffDPF->Delete(handle, &record), 1);
  IStuffDPF->Close(handle);
  const std::string before = ReadFile("stuck.dpf");
  // A directory named dpf.tmp stands where Compact writes its working copy, so the copy cannot be
  // created.
  ASSERT_EQ(mkdir("dpf.tmp", 0755), 0);  // the copy cannot be created
  EXPECT_EQ(IStuffDPF->Compact("stuck.dpf"), 0);
  rmdir("dpf.tmp");
  EXPECT_EQ(ReadFile("stuck.dpf"), before);

  // A package that is itself called "dpf.tmp" compacts without writing over itself.
  WriteFile("dpf.tmp", before);
  // A package named dpf.tmp itself still compacts, and the result keeps only the live block "b".
  EXPECT_EQ(IStuffDPF->Compact("dpf.tmp"), 1);
  handle = IStuffDPF->Open("dpf.tmp");
  EXPECT_EQ(LoadBlockBytes(handle, "T", "b"), "bbbb");
  EXPECT_EQ(IStuffDPF->GetNumBlock(handle), 1);
  IStuffDPF->Close(handle);
  std::remove("dpf.tmp");
}

TEST_F(PackageTest, CompactPausesAfterEachBlockUnlessTheProgramTurnsItOff) {
  struct Case {
    bool setPause;
    Uint32 pause;
    Uint32 expectedWait;
  };
  // Three blocks walked (one of them deleted); 10 ms after each unless set otherwise.
  for (const Case& c : {Case{false, 0, 30}, Case{true, 0, 0}, Case{true, 2, 6}}) {
    int handle = CreatePackage("paused.dpf");
    Add(handle, "a", "T", 1, "aaaa");
    Add(handle, "b", "T", 1, "bbbb");
    Add(handle, "c", "T", 1, "cccc");
    DPF_BlockData record = Named("b", "T");
    ASSERT_EQ(IStuffDPF->Delete(handle, &record), 1);
    IStuffDPF->Close(handle);
    if (c.setPause) IStuffDPF->SetCompactPause(c.pause);
    tsx::test::ManualClock clock;
    EXPECT_EQ(IStuffDPF->Compact("paused.dpf"), 1);
    // The test clock starts at 1000, so the difference is the total time the pauses waited.
    EXPECT_EQ(clock.Now() - 1000, c.expectedWait) << c.pause;
    // Puts back the default of 10 so the next case and later tests start from it.
    IStuffDPF->SetCompactPause(10);
  }
}

TEST_F(PackageTest, OpenRefusesWhatIsNotAnIntactPackage) {
  const int handle = CreatePackage("good.dpf");
  Add(handle, "a", "T", 0, Pattern(4000, 11));
  Add(handle, "b", "T", 1, "bbbbbbbbbbbbbbbbbbbbbbb");
  IStuffDPF->Close(handle);
  const std::string good = ReadFile("good.dpf");

  std::string flipped = good;
  // Byte 700 lies inside the block area, so the check value no longer matches and Open reports
  // corruption.
  flipped[700] ^= 0x10;
  std::string versionFive = good;
  versionFive[4] = '5';
  std::string damagedHeader = good;
  damagedHeader[8 + 96 + 1] ^= 0x01;  // the encrypted group that holds the check value
  struct Case {
    const char* path;
    std::string bytes;
    const char* message;
  };
  const Case cases[] = {
      {"notdpf.dpf", "PK\x03\x04 something else entirely", "Error: it is not a valid DPF.\n"},
      {"short.dpf", "DPF", "Error: it is not a valid DPF.\n"},
      {"v5.dpf", versionFive, "Error: 'DPFv5.0' version is not supported.\n"},
      {"flipped.dpf", flipped, "Error: the given DPF is corrupted.\n"},
      {"truncated.dpf", good.substr(0, good.size() - 9), "Error: the given DPF is corrupted.\n"},
      {"headless.dpf", good.substr(0, 300), "Error: the given DPF is corrupted.\n"},
      {"damagedheader.dpf", damagedHeader, "Error: the given DPF is corrupted.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    WriteFile(c.path, c.bytes);
    EXPECT_EQ(IStuffDPF->Open(c.path), 0);
    EXPECT_TRUE(LogContains(std::string("[IStuffDPF->Open('") + c.path + "')] " + c.message));
    // A refused Open never writes to the file it rejected.
    EXPECT_EQ(ReadFile(c.path), c.bytes);
  }
  EXPECT_EQ(IStuffDPF->Open("missing.dpf"), 0);
  EXPECT_TRUE(LogContains(" \xB7 [IStuffDPF->Open('missing.dpf')] Error: No such file or directory\n"));
}

TEST_F(PackageTest, AnUnchangedPackageIsVerifiedOnlyOnce) {
  const int handle = CreatePackage("verified.dpf");
  Add(handle, "a", "T", 1, "payload-payload");
  IStuffDPF->Close(handle);
  IStuffDPF->Close(IStuffDPF->Open("verified.dpf"));

  std::string file = ReadFile("verified.dpf");
  file[file.size() - 10] ^= 0x01;  // same length, a byte of the block changed
  WriteFile("verified.dpf", file);
  const int again = IStuffDPF->Open("verified.dpf");
  // The pair of path and length passed before, so the changed byte is not checked again.
  EXPECT_GT(again, 0);  // the (path, length) pair passed before
  IStuffDPF->Close(again);
  // The same file under "./verified.dpf" is a new path. It is checked again and the changed byte
  // is found.
  EXPECT_EQ(IStuffDPF->Open("./verified.dpf"), 0);
  EXPECT_TRUE(LogContains("[IStuffDPF->Open('./verified.dpf')] Error: the given DPF is corrupted.\n"));
}

TEST_F(PackageTest, AtMost31PackagesAreOpenAndHandlesOnlyGrow) {
  CreatePackage("many.dpf");
  std::vector<int> handles;
  for (int i = 0; i < 30; ++i) handles.push_back(IStuffDPF->Open("many.dpf"));
  for (std::size_t i = 1; i < handles.size(); ++i) EXPECT_EQ(handles[i], handles[i - 1] + 1);
  // The creating Create and the 30 Opens fill all 31 entries, so the next Open fails.
  EXPECT_EQ(IStuffDPF->Open("many.dpf"), 0);  // the creating open holds the 31st entry
  IStuffDPF->Close(handles[5]);
  const int reopened = IStuffDPF->Open("many.dpf");
  // A freed entry is reused, but the new handle number is higher than any given out before.
  EXPECT_GT(reopened, handles.back());
  EXPECT_EQ(IStuffDPF->GetNumBlock(handles[5]), -1);
  EXPECT_EQ(IStuffDPF->GetNumDelBlock(-4), -1);
  DPF_BlockData record{};
  // For a closed handle, counts return -1, FindFirst returns 2 and LoadBlock returns 0.
  EXPECT_EQ(IStuffDPF->FindFirst(handles[5], &record), 2);
  EXPECT_EQ(IStuffDPF->LoadBlock(handles[5], "T", "a", &record), 0);
  // Closes 40 handle numbers around the issued range, including some never handed out. The test
  // expects Close to tolerate them.
  for (int i = 0; i < 40; ++i) IStuffDPF->Close(handles.front() - 1 + i);
  for (int handle : handles) IStuffDPF->Close(handle);
  IStuffDPF->Close(reopened);
}

TEST_F(PackageTest, FindWalksTheBlocksWithOneSharedCursor) {
  const int handle = CreatePackage("walk.dpf");
  Add(handle, "one", "T", 0, Pattern(900, 3));
  Add(handle, "two", "T", 1, "22");
  Add(handle, "three", "U", 2, "333");
  IStuffDPF->Close(handle);

  // A FindNext before any FindFirst scans from the start of the file.
  Tessarix.Quit();
  ASSERT_EQ(Tessarix.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO), 1);
  const int walk = IStuffDPF->Open("walk.dpf");
  DPF_BlockData record{};
  ASSERT_EQ(IStuffDPF->FindNext(walk, &record), 1);
  EXPECT_STREQ(record.name, "one");

  std::vector<std::string> names;
  for (int r = IStuffDPF->FindFirst(walk, &record); r == 1; r = IStuffDPF->FindNext(walk, &record)) {
    names.push_back(record.name);
    // Walking fills in names and sizes but loads no data.
    EXPECT_EQ(record.data, nullptr);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"one", "two", "three"}));

  // Search and LoadBlock leave the cursor on the block they found.
  std::strcpy(record.name, "one");
  std::strcpy(record.type, "T");
  // Search leaves the shared cursor on the block it found, so the next FindNext returns the block
  // after it.
  ASSERT_EQ(IStuffDPF->Search(walk, &record), 1);
  EXPECT_EQ(record.size, 900u);
  ASSERT_EQ(IStuffDPF->FindNext(walk, &record), 1);
  EXPECT_STREQ(record.name, "two");
  // LoadBlock moves the same cursor, so FindNext continues after "two".
  EXPECT_EQ(LoadBlockBytes(walk, "T", "two"), "22");
  ASSERT_EQ(IStuffDPF->FindNext(walk, &record), 1);
  EXPECT_STREQ(record.name, "three");
  EXPECT_EQ(IStuffDPF->FindNext(walk, &record), 0);
  IStuffDPF->Close(walk);
}

TEST_F(PackageTest, LowLevelAccessFindsSignaturesInsideData) {
  const int handle = CreatePackage("lowlevel.dpf");
  const std::string fakeHeader = std::string("ghost\0", 6) + std::string(26, '\0') + std::string("T\0\0\0\0\0\0\0", 8) +
                                 std::string(24, '\0');
  // The signature and a 64-byte fake header sit inside the carrier's data. In normal mode they are
  // skipped along with that data.
  Add(handle, "carrier", "T", 1, "xx" + Signature() + fakeHeader + "tail");
  Add(handle, "after", "T", 1, "after");
  EXPECT_EQ(IStuffDPF->GetNumBlock(handle), 2);
  DPF_BlockData record = Named("ghost", "T");
  EXPECT_EQ(IStuffDPF->Search(handle, &record), 0);

  // Low-level mode scans the raw bytes for signatures, so the fake record inside the carrier
  // counts as a third block and "ghost" is found.
  IStuffDPF->SetAccessMode(1);
  EXPECT_TRUE(LogContains("Info: lowlevel access to data blocks in DPF was selected.\n"));
  EXPECT_EQ(IStuffDPF->GetNumBlock(handle), 3);
  EXPECT_EQ(IStuffDPF->Search(handle, &record), 1);
  EXPECT_EQ(LoadBlockBytes(handle, "T", "after"), "after");
  IStuffDPF->SetAccessMode(0);
  EXPECT_TRUE(LogContains("Info: normal access to data blocks in DPF was selected.\n"));
  EXPECT_EQ(IStuffDPF->GetNumBlock(handle), 2);
  IStuffDPF->Close(handle);
}

TEST_F(PackageTest, DamagedBlocksFailToLoadWithoutHarm) {
  const std::string data = Pattern(5000, 17);
  const int handle = CreatePackage("damaged.dpf");
  Add(handle, "ucl", "T", 0, data);
  Add(handle, "plain", "T", 1, data);
  IStuffDPF->Close(handle);
  const std::string good = ReadFile("damaged.dpf");
  const std::size_t uclHeader = good.find("ucl");
  const std::size_t plainHeader = good.find("plain");

  struct Case {
    const char* label;
    std::size_t offset;  // into the file
    std::uint32_t value;
    const char* name;
    const char* message;
  };
  // Each case writes one size field: the unpacked size at 44 or the packed size at 48.
  const Case cases[] = {
      {"huge packed size", uclHeader + 48, 0xFFFFFFF0u, "ucl", "Error: datablock was not loaded successfully.\n"},
      {"size below the real one", uclHeader + 44, 4000, "ucl", "Error: UCL failed to decompress the data block.\n"},
      {"size above the real one", uclHeader + 44, 6000, "ucl", "Error: UCL failed to decompress the data block.\n"},
      {"size beyond any block", uclHeader + 44, 0xFFFFFFFFu, "ucl", "Error: UCL failed to decompress the data block.\n"},
      {"stream cut short", uclHeader + 48, 40, "ucl", "Error: UCL failed to decompress the data block.\n"},
      {"stored size above the data", plainHeader + 44, 9000, "plain", "Error: datablock was not loaded successfully.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string bytes = good;
    PutLe32(bytes, c.offset, c.value);
    const std::string path = std::string("damaged-") + std::to_string(&c - cases) + ".dpf";
    WriteFile(path, bytes);
    // Reseal recomputes the check value so Open accepts the file and the damage surfaces only when
    // the block loads.
    Reseal(path);
    const std::string sealed = ReadFile(path);
    const int damaged = IStuffDPF->Open(path.c_str());
    ASSERT_GT(damaged, 0);
    DPF_BlockData record{};
    EXPECT_EQ(IStuffDPF->LoadBlock(damaged, "T", c.name, &record), 0);
    // A failed load leaves data null, so no half-filled buffer reaches the caller.
    EXPECT_EQ(record.data, nullptr);
    EXPECT_TRUE(LogContains(c.message));
    IStuffDPF->Close(damaged);
    // Loading never writes: the resealed file is the same afterwards.
    EXPECT_EQ(ReadFile(path), sealed);
  }

  // A compressed stream with a flipped byte never decodes to garbage silently.
  std::string flipped = good;
  // Flips a byte 100 bytes into the compressed stream. Whatever comes back must differ from the
  // original data.
  flipped[uclHeader + 64 + 100] ^= 0x5A;
  WriteFile("flipped-stream.dpf", flipped);
  Reseal("flipped-stream.dpf");
  const int flippedHandle = IStuffDPF->Open("flipped-stream.dpf");
  const std::string loaded = LoadBlockBytes(flippedHandle, "T", "ucl");
  EXPECT_NE(loaded, data);
  IStuffDPF->Close(flippedHandle);
}

TEST_F(PackageTest, ACutBlockHeaderEndsTheWalkWithItsMessage) {
  const int handle = CreatePackage("cut.dpf");
  Add(handle, "a", "T", 1, "aaaaaaaa");
  IStuffDPF->Close(handle);
  for (std::size_t extra : {std::size_t{0}, std::size_t{20}}) {
    SCOPED_TRACE(extra);
    WriteFile("cut2.dpf", ReadFile("cut.dpf") + Signature() + std::string(extra, 'h'));
    Reseal("cut2.dpf");
    const int cut = IStuffDPF->Open("cut2.dpf");
    ASSERT_GT(cut, 0);
    DPF_BlockData record{};
    ASSERT_EQ(IStuffDPF->FindFirst(cut, &record), 1);
    // With no bytes after the trailing signature the walk simply ends with 0. With a cut header of
    // 20 bytes it reports damage with 2.
    EXPECT_EQ(IStuffDPF->FindNext(cut, &record), extra == 0 ? 0 : 2);
    EXPECT_TRUE(LogContains("] Error: the next block was unsuccessfully loaded.\n"));
    // The damaged tail is not counted, and the intact block before it still loads.
    EXPECT_EQ(IStuffDPF->GetNumBlock(cut), 1);
    EXPECT_EQ(LoadBlockBytes(cut, "T", "a"), "aaaaaaaa");
    std::strcpy(record.name, "missing");
    EXPECT_EQ(IStuffDPF->Search(cut, &record), extra == 0 ? 0 : 2);
    IStuffDPF->Close(cut);
  }
  // Cut right after the signature of the first block.
  WriteFile("cut3.dpf", ReadFile("cut.dpf").substr(0, 520) + Signature() + "abc");
  Reseal("cut3.dpf");
  const int cut = IStuffDPF->Open("cut3.dpf");
  DPF_BlockData record{};
  EXPECT_EQ(IStuffDPF->FindFirst(cut, &record), 2);
  EXPECT_TRUE(LogContains("] Error: the first block was unsuccessfully loaded.\n"));
  IStuffDPF->Close(cut);
}

TEST_F(PackageTest, StrayLeadBytesAtTheEndAreNoAccessError) {
  const int handle = CreatePackage("stray.dpf");
  Add(handle, "a", "T", 1, "aaaaaaa");
  IStuffDPF->Close(handle);
  // Three bytes are appended after the last block that form no whole signature. Search and AddData
  // treat them as no access error.
  WriteFile("stray.dpf", ReadFile("stray.dpf") + "\xB7\xAE\xCE");
  Reseal("stray.dpf");
  const int stray = IStuffDPF->Open("stray.dpf");
  DPF_BlockData record = Named("b", "T");
  EXPECT_EQ(IStuffDPF->Search(stray, &record), 0);
  Add(stray, "b", "T", 1, "bbb");
  EXPECT_EQ(LoadBlockBytes(stray, "T", "b"), "bbb");
  IStuffDPF->Close(stray);
}

TEST_F(PackageTest, HandlesOnTheSameFileSeeEachOthersChanges) {
  const int first = CreatePackage("shared.dpf");
  const int second = IStuffDPF->Open("shared.dpf");
  Add(first, "a", "T", 1, "aaaa");
  // This load builds the second handle's index before the other handle writes. The later loads
  // show that the index picks up those writes.
  EXPECT_EQ(LoadBlockBytes(second, "T", "a"), "aaaa");  // builds the second handle's index
  Add(second, "b", "T", 1, "bbbb");
  EXPECT_EQ(LoadBlockBytes(first, "T", "b"), "bbbb");
  DPF_BlockData record = Named("a", "T");
  ASSERT_EQ(IStuffDPF->Delete(first, &record), 1);
  EXPECT_EQ(LoadBlockBytes(second, "T", "a"), "");
  std::strcpy(record.name, "?");
  std::strcpy(record.type, "DELETED");
  // The deleted record is still findable under its marked name "?" and type "DELETED".
  EXPECT_EQ(IStuffDPF->Search(second, &record), 1);
  IStuffDPF->Close(first);
  IStuffDPF->Close(second);
  const std::string file = ReadFile("shared.dpf");
  EXPECT_EQ(Le32(PlainHeader(file), 96), AreaCrc(file));
}

TEST_F(PackageTest, AddFileStoresAWholeFileUnderItsPath) {
  const std::string contents = Pattern(10000, 23);
  WriteFile("level.txt", contents);
  const int handle = CreatePackage("files.dpf");
  EXPECT_GT(IStuffDPF->AddFile(handle, "level.txt"), 0);
  EXPECT_EQ(LoadBlockBytes(handle, "FILE", "level.txt"), contents);
  // AddFile stores the file under type FILE with its path as the name. A missing file and a path
  // over 31 characters both give 0.
  EXPECT_EQ(IStuffDPF->AddFile(handle, "absent.txt"), 0);
  const std::string longPath = "a-file-name-that-is-longer-than-31.txt";
  WriteFile(longPath, "x");
  EXPECT_EQ(IStuffDPF->AddFile(handle, longPath.c_str()), 0);
  EXPECT_TRUE(LogContains("Error: name or type are too long."));
  IStuffDPF->Close(handle);
}

TEST_F(PackageTest, ManyBlocksKeepTheCheckValueAndLoadByName) {
  const int handle = CreatePackage("many-blocks.dpf");
  for (int i = 0; i < 60; ++i) {
    const std::string name = "block" + std::to_string(i);
    Add(handle, name.c_str(), "DAT", static_cast<Uint8>(i % 3), Pattern(100 + 37 * i, i + 1));
  }
  for (int i = 0; i < 60; i += 7) {
    DPF_BlockData record = Named(("block" + std::to_string(i)).c_str(), "DAT");
    // Deletes blocks 0, 7, and so on up to 56, nine in all, which then load as empty.
    ASSERT_EQ(IStuffDPF->Delete(handle, &record), 1);
  }
  IStuffDPF->Close(handle);
  const std::string file = ReadFile("many-blocks.dpf");
  EXPECT_EQ(Le32(PlainHeader(file), 96), AreaCrc(file));
  // The "./" prefix makes a new path, so the verified list does not skip checking the file again.
  const int reopened = IStuffDPF->Open("./many-blocks.dpf");  // checked again under a new path
  ASSERT_GT(reopened, 0);
  for (int i = 59; i >= 0; --i) {
    const std::string name = "block" + std::to_string(i);
    EXPECT_EQ(LoadBlockBytes(reopened, "DAT", name.c_str()), i % 7 == 0 ? std::string() : Pattern(100 + 37 * i, i + 1)) << i;
  }
  IStuffDPF->Close(reopened);
}

TEST_F(PackageTest, AFailedWriteLeavesThePackageAsItWas) {
  const int handle = CreatePackage("full.dpf");
  Add(handle, "small", "T", 1, "small block");
  const std::string before = ReadFile("full.dpf");
  std::string big = Pattern(300 * 1024, 29);
  DPF_BlockData record = Block("big", "T", TSX_DPF_METHOD_STORED, big);
  {
    // Under a 200 KiB file limit the 300 KiB stored block cannot be written. The small package can
    // still be copied by Protect.
    FileSizeLimit limit(200 * 1024);
    EXPECT_EQ(IStuffDPF->AddData(handle, &record), 0);
    EXPECT_EQ(IStuffDPF->Protect("full.dpf", "password", 8), 1);  // small enough to fit
    std::remove("full_secure.dpf");
  }
  EXPECT_TRUE(LogContains("[IStuffDPF->AddData(" + std::to_string(handle) +
                     ",'big')] Error: it was not possible to access to the DPF.\n"));
  EXPECT_EQ(ReadFile("full.dpf"), before);
  EXPECT_EQ(LoadBlockBytes(handle, "T", "small"), "small block");
  EXPECT_EQ(LoadBlockBytes(handle, "T", "big"), "");
  // After the refused add the handle accepts the same block once the limit is gone.
  Add(handle, "big", "T", 1, big);  // and it still takes blocks
  EXPECT_EQ(LoadBlockBytes(handle, "T", "big"), big);
  IStuffDPF->Close(handle);

  // Copies that cannot be written whole are removed; the package stays.
  const std::string grown = ReadFile("full.dpf");
  {
    FileSizeLimit limit(200 * 1024);
    EXPECT_EQ(IStuffDPF->Protect("full.dpf", "password", 8), 0);
  }
  EXPECT_TRUE(LogContains("[IStuffDPF->Protect('full.dpf')] Error: protect process has failed. Try to compact the source DPF.\n"));
  EXPECT_FALSE(tsx::platform::FileExists("full_secure.dpf"));
  EXPECT_EQ(ReadFile("full.dpf"), grown);
}

TEST_F(PackageTest, AReopenedPackageShowsWhatChangedWhileItWasClosed) {
  int handle = CreatePackage("reopen.dpf");
  Add(handle, "a", "T", 1, "first a");
  Add(handle, "b", "T", 1, "first b");
  IStuffDPF->Close(handle);
  handle = IStuffDPF->Open("reopen.dpf");
  EXPECT_EQ(LoadBlockBytes(handle, "T", "a"), "first a");
  IStuffDPF->Close(handle);

  // Changed through the manager in between.
  handle = IStuffDPF->Open("reopen.dpf");
  DPF_BlockData record = Named("a", "T");
  ASSERT_EQ(IStuffDPF->Delete(handle, &record), 1);
  IStuffDPF->Close(handle);
  handle = IStuffDPF->Open("reopen.dpf");
  EXPECT_EQ(LoadBlockBytes(handle, "T", "a"), "");
  EXPECT_EQ(LoadBlockBytes(handle, "T", "b"), "first b");
  IStuffDPF->Close(handle);

  // Replaced behind the manager's back by a package of the same length.
  const int other = CreatePackage("reopen-other.dpf");
  Add(other, "a", "T", 1, "other a");
  Add(other, "b", "T", 1, "other b");
  IStuffDPF->Close(other);
  // The replacement has the same length as the original. Opening it under "./reopen.dpf" gives a
  // new path, so the verified list does not carry over.
  WriteFile("reopen.dpf", ReadFile("reopen-other.dpf"));
  handle = IStuffDPF->Open("./reopen.dpf");
  EXPECT_EQ(LoadBlockBytes(handle, "T", "a"), "other a");
  EXPECT_EQ(LoadBlockBytes(handle, "T", "b"), "other b");
  IStuffDPF->Close(handle);
}

TEST_F(PackageTest, ACompressedBlockWithNoStoredBytesFailsCleanly) {
  const int handle = CreatePackage("hollow.dpf");
  Add(handle, "hollow", "T", 0, Pattern(64, 3));
  IStuffDPF->Close(handle);
  std::string bytes = ReadFile("hollow.dpf");
  const std::size_t header = bytes.find("hollow");
  // Sets the packed size to 0 while the header still promises 64 bytes out, then cuts the file
  // right after the header.
  PutLe32(bytes, header + 48, 0);  // no stored bytes, still 64 to come out
  bytes.resize(header + 64);
  WriteFile("hollow.dpf", bytes);
  Reseal("hollow.dpf");

  Tessarix.Quit();  // a manager that has loaded nothing yet
  ASSERT_EQ(Tessarix.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO), 1);
  const int hollow = IStuffDPF->Open("hollow.dpf");
  ASSERT_GT(hollow, 0);
  EXPECT_EQ(LoadBlockBytes(hollow, "T", "hollow"), "");
  EXPECT_TRUE(LogContains("Error: UCL failed to decompress the data block.\n"));
  IStuffDPF->Close(hollow);
}

TEST_F(PackageTest, AHighlyCompressedLargeBlockLoadsWhole) {
  const int handle = CreatePackage("large.dpf");
  std::string large(4 * 1024 * 1024, '\0');
  for (std::size_t i = 0; i < large.size(); i += 4096) large[i] = static_cast<char>(i >> 12);
  DPF_BlockData record = Block("large", "BIN", TSX_DPF_METHOD_UCL, large);
  const int packed = IStuffDPF->AddData(handle, &record);
  ASSERT_GT(packed, 0);
  // The block must shrink more than 16-fold with 64 KiB to spare. It still has to load back whole.
  EXPECT_LT(static_cast<std::size_t>(packed) * 16 + 64 * 1024, large.size());  // beyond the first try
  EXPECT_EQ(LoadBlockBytes(handle, "BIN", "large"), large);
  IStuffDPF->Close(handle);
}

TEST_F(PackageTest, AChangeWhoseFlushFailsLeavesThePackageAsItWas) {
  const int handle = CreatePackage("flush.dpf");
  Add(handle, "kept", "T", 0, Pattern(3000, 31));
  Add(handle, "other", "T", 1, "other block");
  const std::string before = ReadFile("flush.dpf");
  struct Case {
    const char* label;
    int (*change)(int handle);
  };
  const Case cases[] = {
      {"add", [](int h) {
         std::string data = "a block that never makes it";
         DPF_BlockData record = Block("late", "T", TSX_DPF_METHOD_STORED, data);
         return IStuffDPF->AddData(h, &record);
       }},
      {"delete", [](int h) {
         DPF_BlockData record = Named("other", "T");
         return IStuffDPF->Delete(h, &record);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    {
      // While this guard is alive, package flushes are refused. Refused() counts the refusals, so
      // the test can check that the change reached a flush.
      FailingPackageFlush failing;
      EXPECT_EQ(c.change(handle), 0);
      EXPECT_GT(FailingPackageFlush::Refused(), 0);
    }
    // Neither the add nor the delete leaves a trace in the file, and the open handle still reads
    // the other block.
    EXPECT_EQ(ReadFile("flush.dpf"), before);
    EXPECT_EQ(LoadBlockBytes(handle, "T", "other"), "other block");
  }
  IStuffDPF->Close(handle);
  const int reopened = IStuffDPF->Open("./flush.dpf");  // checked again under a new path
  ASSERT_GT(reopened, 0);
  EXPECT_EQ(LoadBlockBytes(reopened, "T", "kept"), Pattern(3000, 31));
  EXPECT_EQ(IStuffDPF->GetNumBlock(reopened), 2);
  IStuffDPF->Close(reopened);
}

TEST_F(PackageTest, AWriteFailureHalfWayLeavesEveryFileAsItWas) {
  const int handle = CreatePackage("halfway.dpf");
  Add(handle, "first", "T", 1, Pattern(4000, 3));
  Add(handle, "victim", "T", 1, Pattern(4000, 5));
  Add(handle, "last", "T", 1, Pattern(4000, 7));
  IStuffDPF->Close(handle);
  const std::string plain = ReadFile("halfway.dpf");
  const std::size_t victimHeader = plain.find("victim");
  ASSERT_NE(victimHeader, std::string::npos);
  ASSERT_EQ(IStuffDPF->Protect("halfway.dpf", "password", 8), 1);
  IStuffDPF->SetPassword("password", 8);
  // deleted.dpf gets a deleted block so Compact has something to copy and drop.
  WriteFile("deleted.dpf", plain);
  const int withDeleted = IStuffDPF->Open("deleted.dpf");
  DPF_BlockData record = Named("first", "T");
  ASSERT_EQ(IStuffDPF->Delete(withDeleted, &record), 1);
  IStuffDPF->Close(withDeleted);
  // One stored 6000-byte block, so a 3000-byte limit stops the conversion part way.
  WriteFile("legacy.pack", V3Package({{"level", "FILE", 1, 6000, Pattern(6000, 9)}}));
  std::remove("legacy_v3.dpf");

  struct Case {
    const char* label;
    const char* package;
    rlim_t limit;  // writes stop here
    int (*run)();
    std::vector<const char*> leftovers;  // files that must not be there afterwards
  };
  const Case cases[] = {
      {"delete, cut inside the block header", "halfway.dpf", victimHeader + 10,
       [] {
         const int h = IStuffDPF->Open("halfway.dpf");
         DPF_BlockData victim = Named("victim", "T");
         const int result = IStuffDPF->Delete(h, &victim);
         IStuffDPF->Close(h);
         return result;
       },
       {}},
      {"add, cut inside the data", "halfway.dpf", plain.size() + 1000,
       [] {
         const int h = IStuffDPF->Open("halfway.dpf");
         std::string data = Pattern(5000, 11);
         DPF_BlockData added = Block("added", "T", TSX_DPF_METHOD_STORED, data);
         const int result = IStuffDPF->AddData(h, &added);
         IStuffDPF->Close(h);
         return result;
       },
       {}},
      {"compact", "deleted.dpf", 5000, [] { return IStuffDPF->Compact("deleted.dpf"); }, {"dpf.tmp"}},
      {"unprotect", "halfway_secure.dpf", 5000,
       [] { return IStuffDPF->UnProtect("halfway_secure.dpf", "password", 8); }, {"halfway_secure_unsecure.dpf"}},
      {"protect", "halfway.dpf", 5000,
       [] {
         std::remove("halfway_secure.dpf");
         return IStuffDPF->Protect("halfway.dpf", "password", 8);
       },
       {"halfway_secure.dpf"}},
      {"version 3 conversion", "legacy.pack", 3000, [] { return IStuffDPF->Open("legacy.pack"); },
       {"tmp.dpf", "legacy_v3.dpf"}},
  };
  // Each run fails with 0. Its package is byte for byte as before, and the temporary or output
  // files it names are gone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string before = ReadFile(c.package);
    ASSERT_FALSE(before.empty());
    int result = -1;
    {
      FileSizeLimit limit(c.limit);
      result = c.run();
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadFile(c.package), before);
    for (const char* leftover : c.leftovers) EXPECT_FALSE(tsx::platform::FileExists(leftover)) << leftover;
  }
}

TEST_F(PackageTest, NothingWrittenThroughAnotherHandleIsLostToCompact) {
  struct Order {
    const char* label;
    bool firstDeletes;  // the handle opened first deletes, the other adds; or the other way round
  };
  for (const Order order : {Order{"first deletes", true}, Order{"second deletes", false}}) {
    SCOPED_TRACE(order.label);
    const int first = CreatePackage("twice.dpf");
    const int second = IStuffDPF->Open("twice.dpf");
    ASSERT_GT(second, 0);
    Add(first, "old", "T", 1, "old block");
    Add(first, "kept", "T", 1, "kept block");
    DPF_BlockData record = Named("old", "T");
    ASSERT_EQ(IStuffDPF->Delete(order.firstDeletes ? first : second, &record), 1);

    // Compact refuses while any handle holds the file, whichever handle made the deletion.
    EXPECT_EQ(IStuffDPF->Compact("twice.dpf"), 0);
    EXPECT_TRUE(LogContains(" \xB7 [IStuffDPF->Compact('twice.dpf')] Error: the given DPF is open through another handle.\n"));
    EXPECT_FALSE(tsx::platform::FileExists("dpf.tmp"));
    Add(order.firstDeletes ? second : first, "new", "T", 1, "new block");
    IStuffDPF->Close(first);
    IStuffDPF->Close(second);

    // Once both handles are closed, compact keeps the block added through the other handle and
    // drops the deleted one.
    EXPECT_EQ(IStuffDPF->Compact("twice.dpf"), 1);  // nobody else has it open now
    const int reopened = IStuffDPF->Open("twice.dpf");
    EXPECT_EQ(LoadBlockBytes(reopened, "T", "new"), "new block");
    EXPECT_EQ(LoadBlockBytes(reopened, "T", "kept"), "kept block");
    EXPECT_EQ(IStuffDPF->GetNumBlock(reopened), 2);
    IStuffDPF->Close(reopened);
  }
}

TEST_F(PackageTest, CopiesNeverOverwriteAPackageOpenThroughAHandle) {
  const int source = CreatePackage("source.dpf");
  Add(source, "a", "T", 1, "aaaa");
  IStuffDPF->Close(source);
  const int held = CreatePackage("source_secure.dpf");
  Add(held, "mine", "T", 1, "written through the held handle");
  const std::string heldBytes = ReadFile("source_secure.dpf");

  // Protect will not write its copy over a file that is open through a handle. The held package
  // keeps its bytes and still takes blocks.
  EXPECT_EQ(IStuffDPF->Protect("source.dpf", "password", 8), 0);
  EXPECT_TRUE(LogContains(" \xB7 [IStuffDPF->Protect('source.dpf')] Error: 'source_secure.dpf' is open through a handle.\n"));
  EXPECT_EQ(ReadFile("source_secure.dpf"), heldBytes);
  Add(held, "more", "T", 1, "more");
  EXPECT_EQ(LoadBlockBytes(held, "T", "mine"), "written through the held handle");
  IStuffDPF->Close(held);
  EXPECT_EQ(IStuffDPF->Protect("source.dpf", "password", 8), 1);
}

TEST_F(PackageTest, APackageRemovedOrCutWhileOpenGivesFailures) {
  const int handle = CreatePackage("vanishing.dpf");
  Add(handle, "a", "T", 1, Pattern(3000, 3));
  Add(handle, "b", "T", 0, Pattern(3000, 5));
  IStuffDPF->Close(handle);
  const std::string whole = ReadFile("vanishing.dpf");
  const std::size_t bHeader = whole.find(std::string("b") + std::string(31, '\0'));
  ASSERT_NE(bHeader, std::string::npos);

  // Removed: nothing more can be written to it, since it would be lost.
  const int removed = IStuffDPF->Open("vanishing.dpf");
  EXPECT_EQ(LoadBlockBytes(removed, "T", "a"), Pattern(3000, 3));
  // With the file removed, AddData and Delete both fail with the access error, and Close does not
  // bring the file back.
  ASSERT_EQ(std::remove("vanishing.dpf"), 0);
  std::string data = "late";
  DPF_BlockData record = Block("late", "T", TSX_DPF_METHOD_STORED, data);
  EXPECT_EQ(IStuffDPF->AddData(removed, &record), 0);
  EXPECT_TRUE(LogContains(",'late')] Error: it was not possible to access to the DPF.\n"));
  record = Named("a", "T");
  EXPECT_EQ(IStuffDPF->Delete(removed, &record), 0);
  EXPECT_TRUE(LogContains(" \xB7 [IStuffDPF->Delete(" + std::to_string(removed) +
                          ")] Error: it was not possible to access to the DPF.\n"));
  IStuffDPF->Close(removed);
  EXPECT_FALSE(tsx::platform::FileExists("vanishing.dpf"));

  // Cut short: what is gone does not load, and nothing reads past the end.
  for (std::size_t length : {std::size_t{0}, std::size_t{300}, std::size_t{520}, bHeader + 20, bHeader + 200}) {
    SCOPED_TRACE(length);
    WriteFile("vanishing.dpf", whole);
    const int cut = IStuffDPF->Open("vanishing.dpf");
    ASSERT_GT(cut, 0);
    // Loading "a" builds the index before the file is cut.
    EXPECT_EQ(LoadBlockBytes(cut, "T", "a"), Pattern(3000, 3));  // builds the index
    ASSERT_EQ(truncate("vanishing.dpf", static_cast<off_t>(length)), 0);
    EXPECT_EQ(LoadBlockBytes(cut, "T", "b"), "");
    record = Named("b", "T");
    // Search still succeeds only when the cut leaves the whole 64-byte header of "b" in place.
    EXPECT_EQ(IStuffDPF->Search(cut, &record) == 1, length >= bHeader + 64);
    EXPECT_LE(IStuffDPF->GetNumBlock(cut), 2);
    std::string more = "more";
    record = Block("more", "T", TSX_DPF_METHOD_STORED, more);
    IStuffDPF->AddData(cut, &record);  // may append or refuse; must not crash
    EXPECT_GE(IStuffDPF->GetFragment(cut), 0);
    IStuffDPF->Close(cut);
  }
}

TEST_F(PackageTest, TheIndexNoticesARewriteThatKeepsLengthAndModificationTime) {
  const int other = CreatePackage("rewrite-other.dpf");
  Add(other, "c", "T", 1, "other c");
  Add(other, "b", "T", 1, "other b");
  IStuffDPF->Close(other);
  const int handle = CreatePackage("rewrite.dpf");
  Add(handle, "a", "T", 1, "first a");
  Add(handle, "b", "T", 1, "first b");
  EXPECT_EQ(LoadBlockBytes(handle, "T", "a"), "first a");  // the index now shows the file

  struct stat before {};
  ASSERT_EQ(stat("rewrite.dpf", &before), 0);
  // Let the coarse file clock move on, so the rewrite gets a change time of its own.
  for (timespec now{};; usleep(500)) {
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    if (now.tv_sec > before.st_ctim.tv_sec ||
        (now.tv_sec == before.st_ctim.tv_sec && now.tv_nsec > before.st_ctim.tv_nsec))
      break;
  }
  const std::string replacement = ReadFile("rewrite-other.dpf");
  ASSERT_EQ(replacement.size(), static_cast<std::size_t>(before.st_size));
  WriteFile("rewrite.dpf", replacement);  // same file, same length
  const timespec times[2] = {before.st_atim, before.st_mtim};
  // Puts back the old access and modification times, leaving the change time as the only sign of
  // the rewrite.
  ASSERT_EQ(utimensat(AT_FDCWD, "rewrite.dpf", times, 0), 0);  // as cp -p or touch -r would

  // The index rebuilds and serves the new file's blocks. The old "a" is gone.
  EXPECT_EQ(LoadBlockBytes(handle, "T", "c"), "other c");
  DPF_BlockData record = Named("a", "T");
  EXPECT_EQ(IStuffDPF->Search(handle, &record), 0);
  IStuffDPF->Close(handle);
}

namespace {

// What the plain scan answers for a search: the walk from the first block to the first
// block of that name and type (1), the end (0) or damage (2), and the next step after it.
struct ScanAnswer {
  // 1 for found, 0 for the end of the blocks, 2 for damage, as FindFirst and FindNext return.
  int result;
  DPF_BlockData found;
  int nextResult;
  std::string nextName;
};

// Searches by walking FindFirst/FindNext, then takes one more step.
ScanAnswer AnswerByWalking(int handle, const char* name, const char* type) {
  // The walk goes to the first matching block, the same block a plain scan would find.
  ScanAnswer answer{};
  int result = IStuffDPF->FindFirst(handle, &answer.found);
  while (result == 1 && !(std::strcmp(answer.found.name, name) == 0 && std::strcmp(answer.found.type, type) == 0))
    result = IStuffDPF->FindNext(handle, &answer.found);
  answer.result = result;
  DPF_BlockData next{};
  answer.nextResult = IStuffDPF->FindNext(handle, &next);
  // The name of the next block is kept only when the step after the match succeeded.
  answer.nextName = answer.nextResult == 1 ? next.name : "";
  return answer;
}

// Searches the way callers do (Search, served by the index where it can), then one more step.
ScanAnswer AnswerBySearch(int handle, const char* name, const char* type) {
  ScanAnswer answer{};
  answer.found = Named(name, type);
  // Search may answer from the index. Comparing it with the walk checks that the index agrees with
  // the scan.
  answer.result = IStuffDPF->Search(handle, &answer.found);
  DPF_BlockData next{};
  answer.nextResult = IStuffDPF->FindNext(handle, &next);
  answer.nextName = answer.nextResult == 1 ? next.name : "";
  return answer;
}

}  // namespace

TEST_F(PackageTest, SearchesOnDamagedPackagesAnswerAsTheScanDoes) {
  const std::string fakeHeader = std::string("ghost\0", 6) + std::string(26, '\0') + std::string("T\0\0\0\0\0\0\0", 8) +
                                 std::string(24, '\0');
  const int handle = CreatePackage("scan-base.dpf");
  Add(handle, "a", "T", 1, "aaaaaaaaaaaa");
  // The carrier hides a signature and a fake "ghost" header, so damage to its packed size can make
  // the scan land on them.
  Add(handle, "carrier", "T", 1, "xx" + Signature() + fakeHeader + "tail of the carrier");
  Add(handle, "b", "T", 2, Pattern(700, 3));
  Add(handle, "a", "U", 0, Pattern(900, 5));
  Add(handle, "c", "T", 1, "cccc");
  DPF_BlockData gone = Named("b", "T");
  ASSERT_EQ(IStuffDPF->Delete(handle, &gone), 1);
  IStuffDPF->Close(handle);
  const std::string base = ReadFile("scan-base.dpf");
  const std::size_t carrier = base.find("carrier");
  // The deleted "b" record is located by its marked name and type.
  const std::size_t deleted = base.find("?" + std::string(31, '\0') + "DELETED");
  const std::size_t last = base.find(std::string("c") + std::string(31, '\0'));
  ASSERT_NE(carrier, std::string::npos);
  ASSERT_NE(deleted, std::string::npos);
  ASSERT_NE(last, std::string::npos);

  struct Damage {
    const char* label;
    std::string bytes;
  };
  auto withPacked = [&](std::size_t header, std::uint32_t packed) {
    std::string bytes = base;
    // The packed size sits at header offset 48.
    PutLe32(bytes, header + 48, packed);
    return bytes;
  };
  std::string garbage = base;
  // The text is inserted just before the last block's 16-byte signature, so it lies between two
  // records.
  garbage.insert(last - 16, "garbage \xB7\xB7 between blocks");
  const Damage damages[] = {
      {"intact", base},
      {"cut block header at the end", base + Signature() + std::string(20, 'h')},
      {"signature alone at the end", base + Signature()},
      {"stray lead bytes at the end", base + "\xB7\xAE\xCE\xB7"},
      {"packed size beyond the file", withPacked(carrier, 0x7FFFFFF0u)},
      {"packed size into the carried signature", withPacked(carrier, 2)},
      {"packed size into the next header", withPacked(carrier, 40)},
      {"deleted block with a zero packed size", withPacked(deleted, 0)},
      {"garbage between blocks", garbage},
      {"cut in the last header", base.substr(0, last + 30)},
      {"cut in the last data", base.substr(0, last + 66)},
  };
  // The names include the same name under two types, the hidden ghost, the deleted block under old
  // and marked names, and two that do not exist.
  const std::vector<std::pair<const char*, const char*>> names = {
      {"a", "T"}, {"a", "U"}, {"carrier", "T"}, {"ghost", "T"}, {"b", "T"}, {"?", "DELETED"},
      {"c", "T"}, {"missing", "T"}, {"a", "X"}};
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.label);
    WriteFile("scan.dpf", d.bytes);
    Reseal("scan.dpf");
    const int damaged = IStuffDPF->Open("scan.dpf");
    ASSERT_GT(damaged, 0);
    for (const auto& [name, type] : names) {
      SCOPED_TRACE(std::string(name) + "/" + type);
      const ScanAnswer expected = AnswerByWalking(damaged, name, type);
      for (int round = 0; round < 2; ++round) {  // the first search builds the index, the second uses it
        const ScanAnswer answer = AnswerBySearch(damaged, name, type);
        EXPECT_EQ(answer.result, expected.result);
        if (expected.result == 1) {
          EXPECT_EQ(answer.found.size, expected.found.size);
          EXPECT_EQ(answer.found.size_packed, expected.found.size_packed);
          EXPECT_EQ(answer.found.storedmethod, expected.found.storedmethod);
        }
        EXPECT_EQ(answer.nextResult, expected.nextResult);
        EXPECT_EQ(answer.nextName, expected.nextName);
        DPF_BlockData loaded{};
        IStuffDPF->LoadBlock(damaged, type, name, &loaded);
        // LoadBlock gives the found block's size when the walk found it, and 0 otherwise.
        EXPECT_EQ(loaded.size, expected.result == 1 ? expected.found.size : 0u);
        IStuffDPF->FreeBlock(&loaded);
      }
    }
    IStuffDPF->Close(damaged);
  }
}
