// The dpf command-line tool, run as a child process the way a build script runs it: round
// trips with the library, exit statuses and messages, safe extraction, and failed commands
// that leave the package exactly as it was.

#include <gtest/gtest.h>

#include <SDL/SDL_image.h>
#include <fcntl.h>
#include <glob.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dpf_files.h"
#include "sprite_sheets.h"
#include "surfaces.h"
#include "tsx_test.h"

namespace {

using tsx::test::ReadFile;
using tsx::test::WriteFile;
namespace pkgfile = tsx::test::dpf;

// The password is 13 characters; sizeof also counts the terminating NUL, so lengths passed to the
// library use sizeof minus 1.
constexpr char kPassword[] = "correct horse";

// What a run of the tool gave.
struct ToolRun {
  // Stays -1 when the shell did not exit normally, for instance when it was killed by a signal, so
  // it never matches the 0, 1 or 2 the tool exits with.
  int status = -1;
  std::string out;
  std::string err;
};

// The text between single quotes for the shell.
std::string Quoted(const std::string& word) {
  std::string quoted = "'";
  // Each single quote closes the quoted text, adds an escaped quote and reopens it: it's becomes
  // 'it'\''s', so any word reaches the tool unchanged.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs dpf with those words; `prefix` goes before it in the shell (variables, ulimit).
ToolRun Dpf(const std::vector<std::string>& words, const std::string& prefix = "") {
  // The prefix is plain shell text placed before the program, so assignments such as
  // DPF_PASSWORD=... apply to this run only.
  std::string command = prefix + " " + Quoted(DPF_PROGRAM);
  for (const std::string& word : words) command += " " + Quoted(word);
  // Standard input comes from /dev/null so the tool never finds a terminal to prompt on; output
  // lands in files in the scratch directory, overwritten by each run.
  command += " > tool.out 2> tool.err < /dev/null";
  const int raw = std::system(command.c_str());
  ToolRun run;
  // A shell that cannot start the program exits with its own status, which shows up here as an
  // ordinary exit code.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadFile("tool.out");
  run.err = ReadFile("tool.err");
  return run;
}

// Random-looking bytes of that length.
std::string Bytes(std::size_t length, unsigned seed) {
  std::string bytes(length, '\0');
  for (std::size_t i = 0; i < length; ++i) {
    // Each step multiplies and adds with unsigned wrap-around, so the same seed and length always
    // give the same bytes; each byte is bits 16 to 23 of the state.
    seed = seed * 1103515245u + 12345u;
    bytes[i] = static_cast<char>(seed >> 16);
  }
  return bytes;
}

// True when the directory holds nothing the tool left behind (work directories, partial files).
bool NoLeftovers(const std::string& listing) {
  // Only the names the tool uses for its work folders and partial outputs are looked for, so
  // tool.out, tool.err and listing.txt in the same listing do not count.
  return listing.find(".dpf-work") == std::string::npos && listing.find(".dpf-out") == std::string::npos;
}

// The names in the current directory, one a line.
std::string Listing(const std::string& directory = ".") {
  std::string names;
  const std::string command = "ls -A " + Quoted(directory) + " > listing.txt";
  // A failing ls, such as for a missing directory, gives an empty listing. listing.txt is created
  // in the current directory, so Listing("out") never sees it.
  if (std::system(command.c_str()) != 0) return names;
  return ReadFile("listing.txt");
}

// A scratch directory per test, with the library started for checking what the tool wrote.
class DpfTool : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Each test gets a directory named after itself, emptied first, so files left over from an
    // earlier run cannot change the result.
    directory_ = "scratch_" + name;
    ASSERT_EQ(0, std::system(("rm -rf " + directory_ + " && mkdir " + directory_).c_str()));
    // Both the tool and the library resolve every relative path in the tests against this
    // directory; TearDown steps back out so the next test starts from the same place.
    ASSERT_EQ(0, chdir(directory_.c_str()));
    tsx::test::StartLog();
    ASSERT_EQ(1, Tessarix.Init(0));
  }
  void TearDown() override {
    Tessarix.Quit();
    ASSERT_EQ(0, chdir(".."));
  }

  // Adds a block through the library into a package (created when missing).
  void AddWithLibrary(const char* package, const char* name, const char* type, Uint8 method, std::string data) {
    // A package that already exists is opened and appended to, so repeated calls build up one
    // package block by block.
    const int handle = access(package, F_OK) == 0 ? IStuffDPF->Open(package) : IStuffDPF->Create(package);
    // An ASSERT inside this helper returns only from the helper; the calling test carries on.
    ASSERT_GT(handle, 0);
    DPF_BlockData block = pkgfile::Block(name, type, method, data);
    IStuffDPF->AddData(handle, &block);
    IStuffDPF->Close(handle);
  }

  // The bytes of a block as the library reads them.
  std::string LoadWithLibrary(const char* package, const char* type, const char* name) {
    const int handle = IStuffDPF->Open(package);
    // The marker text stands in for the bytes, so a missing package fails the comparison with a
    // readable message instead of an empty string.
    if (handle <= 0) return "<no package>";
    std::string bytes = pkgfile::LoadBlockBytes(handle, type, name);
    IStuffDPF->Close(handle);
    return bytes;
  }

  std::string directory_;
};

TEST_F(DpfTool, PackagesRoundTripBetweenToolAndLibrary) {
  WriteFile("small.txt", "hello, package");
  WriteFile("plain.bin", Bytes(3000, 1));
  WriteFile("mixed.bin", Bytes(777, 2));
  // Without --name or --type the block takes the file's name and the type FILE, as the loads below
  // show.
  EXPECT_EQ(0, Dpf({"add", "made.dpf", "small.txt"}).status);
  EXPECT_EQ(0, Dpf({"add", "made.dpf", "plain.bin", "--method", "1", "--type", "RAW"}).status);
  EXPECT_EQ(0, Dpf({"add", "made.dpf", "mixed.bin", "--method", "2", "--name", "scrambled one"}).status);
  EXPECT_EQ("hello, package", LoadWithLibrary("made.dpf", "FILE", "small.txt"));
  EXPECT_EQ(Bytes(3000, 1), LoadWithLibrary("made.dpf", "RAW", "plain.bin"));
  EXPECT_EQ(Bytes(777, 2), LoadWithLibrary("made.dpf", "FILE", "scrambled one"));

  AddWithLibrary("library.dpf", "level 1", "FILE", 0, Bytes(5000, 3));
  AddWithLibrary("library.dpf", "empty", "FILE", 1, "");
  ASSERT_EQ(0, Dpf({"extract", "library.dpf", "level 1", "-o", "level.out"}).status);
  EXPECT_EQ(Bytes(5000, 3), ReadFile("level.out"));
  // An output of "-" sends the block's bytes to standard output.
  const ToolRun piped = Dpf({"extract", "library.dpf", "level 1", "-o", "-"});
  EXPECT_EQ(Bytes(5000, 3), piped.out);
  // --all writes each block to a file of its own name; the empty block still gives a file, of
  // length 0.
  ASSERT_EQ(0, Dpf({"extract", "library.dpf", "--all", "-C", "."}).status);
  EXPECT_EQ(Bytes(5000, 3), ReadFile("level 1"));
  EXPECT_EQ(0, access("empty", F_OK));
  EXPECT_EQ("", ReadFile("empty"));
  EXPECT_TRUE(NoLeftovers(Listing()));
}

TEST_F(DpfTool, ListShowsBlocksDeletedMarksAndResources) {
  AddWithLibrary("res.dpf", "notes", "FILE", 1, "abc");
  // This block is removed by the tool below, so the listing has one deleted block among five.
  AddWithLibrary("res.dpf", "gone", "FILE", 0, "old");
  tsx::test::Surface picture(tsx::test::NewSurface(16, 8));
  ASSERT_EQ(1, IImage->Save("res.dpf", "picture", picture));
  Tessarix_CTile tiles;
  tsx::test::Surface sheet(tsx::test::NewSurface(64, 32));
  ASSERT_EQ(1, tiles.Create(sheet, "floor"));
  // A 64x32 sheet cut into 16x16 tiles gives 4 by 2, the 8 tiles the listing reports.
  ASSERT_EQ(1, tiles.SetTileSet(1, 16));
  ASSERT_EQ(1, tiles.Save("res.dpf", "TILE"));
  Tessarix_CSprite sprite;
  tsx::test::Surface frames(tsx::test::MakeSheet(8, 8, {"####", "##.."}));
  ASSERT_NE(0, sprite.Create(frames, "walker", 8, 8));
  ASSERT_EQ(1, sprite.Save("res.dpf", "SPR"));
  ASSERT_EQ(0, Dpf({"rm", "res.dpf", "gone", "--type", "FILE"}).status);

  const ToolRun text = Dpf({"list", "res.dpf"});
  ASSERT_EQ(0, text.status) << text.err;
  // The deleted block is marked D and listed under the name "?one" rather than "gone".
  EXPECT_NE(std::string::npos, text.out.find("D ?one"));
  EXPECT_NE(std::string::npos, text.out.find("image 16x8, 32 bits"));
  EXPECT_NE(std::string::npos, text.out.find("tile 64x32, tile set of 8 tiles of 16x16"));
  EXPECT_NE(std::string::npos, text.out.find("sprite frames 8x8, 2 animations, 6 frames"));

  const ToolRun json = Dpf({"list", "res.dpf", "--json"});
  ASSERT_EQ(0, json.status);
  EXPECT_NE(std::string::npos,
            json.out.find("{\"name\": \"notes\", \"type\": \"FILE\", \"method\": 1, \"method_name\": \"stored\", "
                          "\"size\": 3, \"stored\": 3, \"deleted\": false}"));
  EXPECT_NE(std::string::npos, json.out.find("\"deleted\": true"));
  EXPECT_NE(std::string::npos, json.out.find("\"kind\": \"sprite\", \"readable\": true"));

  const ToolRun info = Dpf({"info", "res.dpf"});
  ASSERT_EQ(0, info.status);
  EXPECT_NE(std::string::npos, info.out.find("version:      DPFv4.0"));
  EXPECT_NE(std::string::npos, info.out.find("blocks:       5 (4 live, 1 deleted)"));
  EXPECT_NE(std::string::npos, info.out.find("check value:  verified"));
  EXPECT_NE(std::string::npos, info.out.find("protected:    no"));
}

TEST_F(DpfTool, FailuresGiveTheirStatusAndMessageOnStandardError) {
  AddWithLibrary("good.dpf", "block", "FILE", 1, "data");
  WriteFile("notdpf.dpf", "this is not a package at all");
  std::string damaged = ReadFile("good.dpf");
  // Flipping the bits of the last byte leaves the file the right size while changing its content.
  damaged[damaged.size() - 1] ^= 0x55;
  WriteFile("damaged.dpf", damaged);
  WriteFile("file.txt", "x");
  struct Case {
    std::vector<std::string> words;
    int status;
    const char* message;
  };
  // Status 1 is for commands that fail on their input and status 2 for wrong usage; every message
  // goes to standard error, and standard output stays empty.
  const Case cases[] = {
      {{"list", "missing.dpf"}, 1, "cannot open 'missing.dpf': No such file or directory"},
      {{"list", "notdpf.dpf"}, 1, "it is not a valid DPF"},
      {{"verify", "damaged.dpf"}, 1, "the given DPF is corrupted"},
      {{"info", "damaged.dpf"}, 1, "corrupted"},
      {{"frobnicate"}, 2, "unknown command 'frobnicate'"},
      {{"list", "good.dpf", "--bogus"}, 2, "unknown option --bogus"},
      {{"add", "good.dpf"}, 2, "usage: dpf add"},
      {{"add", "good.dpf", "file.txt", "--method", "7"}, 2, "--method is 0"},
      {{"add", "good.dpf", "file.txt", "--name", std::string(32, 'n')}, 2, "longer than 31 bytes"},
      {{"add", "good.dpf", "file.txt", "--type", "TOOLONGT"}, 2, "1 to 7 bytes"},
      {{"add", "good.dpf", "nothere.txt"}, 1, "cannot read"},
      {{"rm", "good.dpf", "block"}, 2, "--type"},
      {{"rm", "good.dpf", "nothing", "--type", "FILE"}, 1, "no block 'nothing'"},
      {{"extract", "good.dpf", "nothing"}, 1, "no block 'nothing'"},
      {{"create", "good.dpf"}, 1, "exists (use --force"},
      {{"convert", "good.dpf", "-o"}, 2, "-o needs a value"},
      {{"convert", "notdpf.dpf"}, 1, "not a version 3 package"},
      {{"extract", "good.dpf", "block"}, 1, "'block' exists (use --force to replace it)"},
      {{"extract", "good.dpf", "--all"}, 1, "'block' exists (use --force to replace it)"},
      {{"extract", "good.dpf", "--all", "-C", "."}, 1, "'./block' exists (use --force to replace it)"},
      {{"extract", "good.dpf", "--all", "-C", "nowhere"}, 1, "'nowhere' does not exist"},
      {{"extract", "good.dpf", "--all", "-C", "file.txt"}, 1, "'file.txt' is not a directory"},
      {{"extract", "good.dpf", "block", "--type", "IMG"}, 1, "no block 'block' of type IMG in 'good.dpf'"},
      {{"add-image", "good.dpf", "file.txt"}, 1, "'file.txt' is not a BMP or PNG picture"},
      {{"add-image", "good.dpf", "nothere.bmp"}, 1, "cannot read 'nothere.bmp'"},
      {{"export-image", "good.dpf", "block", "x.png"}, 1, "'block' is a FILE block, not an image (IMG)"},
      {{"export-image", "good.dpf", "nothing", "x.png"}, 1, "no block 'nothing'"},
      {{"list"}, 2, "[--password-file FILE]"},
  };
  // Written after the cases are built but before any run, so the extract cases without --force
  // meet an existing file and must refuse to replace it.
  WriteFile("block", "someone's file");
  const std::string before = ReadFile("good.dpf");
  for (const Case& c : cases) {
    const ToolRun run = Dpf(c.words);
    EXPECT_EQ(c.status, run.status) << c.words[0] << " " << (c.words.size() > 1 ? c.words[1] : "");
    EXPECT_NE(std::string::npos, run.err.find(c.message)) << run.err;
    EXPECT_EQ("", run.out) << c.words[0];
  }
  // None of the failed commands, including the refused extracts, may have changed the package, the
  // file in the way, or created x.png.
  EXPECT_EQ(before, ReadFile("good.dpf"));
  EXPECT_EQ("someone's file", ReadFile("block"));
  EXPECT_NE(0, access("x.png", F_OK));
  EXPECT_TRUE(NoLeftovers(Listing()));
  // With --force the same extraction replaces the existing file with the block's data.
  EXPECT_EQ(0, Dpf({"extract", "good.dpf", "--all", "--force"}).status);
  EXPECT_EQ("data", ReadFile("block"));
}

TEST_F(DpfTool, ExtractionNeverWritesOutsideTheTargetDirectory) {
  // The names cover parent references, an absolute path, a subfolder, the special entries "." and
  // "..", and a backslash; only "fine" is a plain file name.
  for (const char* name : {"../escape", "/etc/absolute", "a/b", "..", ".", "back\\slash", "fine"})
    AddWithLibrary("hostile.dpf", name, "FILE", 1, std::string("from ") + name);
  AddWithLibrary("hostile.dpf", "", "FILE", 1, "nameless");
  ASSERT_EQ(0, mkdir("out", 0755));

  // One unsafe name refuses the whole extraction, and each offending name is reported.
  const ToolRun refused = Dpf({"extract", "hostile.dpf", "--all", "-C", "out"});
  EXPECT_EQ(1, refused.status);
  EXPECT_NE(std::string::npos, refused.err.find("block name '../escape' is not a safe file name"));
  EXPECT_NE(std::string::npos, refused.err.find("block name '' is not a safe file name"));
  // Checked with an empty listing, so not even the safe block "fine" may have been written.
  EXPECT_EQ("", Listing("out")) << "nothing is written when a name is refused";
  EXPECT_EQ(1, Dpf({"extract", "hostile.dpf", "../escape"}).status);
  EXPECT_NE(0, access("../escape", F_OK));

  ASSERT_EQ(0, Dpf({"extract", "hostile.dpf", "--all", "-C", "out", "--sanitize-names"}).status);
  // Slashes and backslashes become underscores while the dots stay, so "../escape" becomes the
  // harmless name ".._escape" inside out.
  EXPECT_EQ("from ../escape", ReadFile("out/.._escape"));
  EXPECT_EQ("from /etc/absolute", ReadFile("out/_etc_absolute"));
  EXPECT_EQ("from a/b", ReadFile("out/a_b"));
  EXPECT_EQ("from fine", ReadFile("out/fine"));
  EXPECT_EQ("from back\\slash", ReadFile("out/back_slash"));
  // ".", ".." and the empty name all become "block"; each keeps its own file.
  const std::string listing = Listing("out");
  EXPECT_NE(std::string::npos, listing.find("block.FILE\n"));
  EXPECT_NE(std::string::npos, listing.find("block.FILE-2\n"));
  EXPECT_NE(std::string::npos, listing.find("block.FILE-3\n"));
  // Neither a file "escape" here nor "../escape" above the scratch directory may appear.
  EXPECT_NE(0, access("escape", F_OK));
  EXPECT_NE(0, access("../escape", F_OK));
  EXPECT_TRUE(NoLeftovers(listing));
}

TEST_F(DpfTool, FailedAddLeavesThePackageByteForByte) {
  AddWithLibrary("keep.dpf", "first", "FILE", 0, Bytes(1000, 4));
  const std::string before = ReadFile("keep.dpf");
  WriteFile("one.bin", Bytes(100, 5));
  WriteFile("big.bin", Bytes(64 * 1024, 6));

  // The second file is missing: the first is not added either.
  EXPECT_EQ(1, Dpf({"add", "keep.dpf", "one.bin", "missing.bin"}).status);
  EXPECT_EQ(before, ReadFile("keep.dpf"));
  // A block of that name is there already.
  EXPECT_EQ(1, Dpf({"add", "keep.dpf", "one.bin", "--name", "first"}).status);
  EXPECT_EQ(before, ReadFile("keep.dpf"));
  // Writing fails half-way: the file size limit stops the block's data.
  const ToolRun limited = Dpf({"add", "keep.dpf", "big.bin", "--method", "1"}, "ulimit -f 16; trap '' XFSZ;");
  EXPECT_EQ(1, limited.status);
  EXPECT_EQ(before, ReadFile("keep.dpf"));
  // A write that failed half-way must leave no work folder or partial output behind.
  EXPECT_TRUE(NoLeftovers(Listing()));
  // Without the limit the same command works.
  EXPECT_EQ(0, Dpf({"add", "keep.dpf", "big.bin", "--method", "1"}).status);
  EXPECT_EQ(Bytes(64 * 1024, 6), LoadWithLibrary("keep.dpf", "FILE", "big.bin"));
}

TEST_F(DpfTool, ProtectAndUnprotectTakeThePasswordFromEnvironmentOrFile) {
  AddWithLibrary("plain.dpf", "secret", "FILE", 0, Bytes(2000, 7));
  AddWithLibrary("plain.dpf", "other", "FILE", 1, "other bytes");
  // The file holds the password followed by a newline, and the listing below still succeeds, so
  // that trailing newline does not become part of the password.
  WriteFile("password.txt", std::string(kPassword) + "\n");
  const std::string variable = std::string("DPF_PASSWORD=") + Quoted(kPassword);

  // Standard input is /dev/null, so there is neither a password source nor a terminal to ask; this
  // counts as wrong usage and no secured copy is made.
  EXPECT_EQ(2, Dpf({"protect", "plain.dpf"}).status) << "no password source and no terminal";
  EXPECT_NE(0, access("plain_secure.dpf", F_OK));
  // Without -o or --in-place, protect writes a copy named after the package with _secure added.
  ASSERT_EQ(0, Dpf({"protect", "plain.dpf"}, variable).status);
  ASSERT_EQ(0, access("plain_secure.dpf", F_OK));
  const ToolRun locked = Dpf({"list", "plain_secure.dpf"});
  EXPECT_EQ(1, locked.status);
  EXPECT_NE(std::string::npos, locked.err.find("protected"));
  EXPECT_EQ(1, Dpf({"protect", "plain.dpf"}, variable).status) << "the copy exists already";

  const ToolRun listed = Dpf({"list", "plain_secure.dpf", "--password-file", "password.txt"});
  EXPECT_EQ(0, listed.status) << listed.err;
  EXPECT_NE(std::string::npos, listed.out.find("secret"));
  ASSERT_EQ(0, Dpf({"unprotect", "plain_secure.dpf", "--password-file", "password.txt", "-o", "back.dpf"}).status);
  // Only the bytes from kBlockAreaStart onward are compared, so everything after that point must
  // come back exactly as it was before protecting.
  EXPECT_EQ(ReadFile("plain.dpf").substr(pkgfile::kBlockAreaStart), ReadFile("back.dpf").substr(pkgfile::kBlockAreaStart));

  // --in-place protects back.dpf itself, and the library, given the same password and its length
  // without the NUL, reads the block back.
  ASSERT_EQ(0, Dpf({"protect", "back.dpf", "--in-place"}, variable).status);
  IStuffDPF->SetPassword(kPassword, static_cast<Uint8>(sizeof kPassword - 1));
  EXPECT_EQ(Bytes(2000, 7), LoadWithLibrary("back.dpf", "FILE", "secret"));
  // A password as short as "short" is refused as wrong usage, even with --force.
  EXPECT_EQ(2, Dpf({"protect", "plain.dpf", "--force"}, "DPF_PASSWORD=short").status);
  EXPECT_TRUE(NoLeftovers(Listing()));
}

TEST_F(DpfTool, CompactDropsDeletedBlocksAndVerifyFindsDamage) {
  AddWithLibrary("c.dpf", "a", "FILE", 0, Bytes(4000, 8));
  AddWithLibrary("c.dpf", "b", "FILE", 0, Bytes(4000, 9));
  ASSERT_EQ(0, Dpf({"rm", "c.dpf", "a", "--type", "FILE"}).status);
  const std::string withDeleted = ReadFile("c.dpf");
  ASSERT_EQ(0, Dpf({"compact", "c.dpf"}).status);
  // Compacting removes the deleted block's 4000 bytes, so the file shrinks, and the remaining
  // block still loads.
  EXPECT_LT(ReadFile("c.dpf").size(), withDeleted.size());
  EXPECT_EQ(Bytes(4000, 9), LoadWithLibrary("c.dpf", "FILE", "b"));
  const std::string compacted = ReadFile("c.dpf");
  // A second compact has nothing left to drop; it still succeeds and leaves the file byte for byte
  // the same.
  EXPECT_EQ(0, Dpf({"compact", "c.dpf"}).status) << "nothing to drop is no failure";
  EXPECT_EQ(compacted, ReadFile("c.dpf"));
  EXPECT_EQ(0, Dpf({"verify", "c.dpf"}).status);

  // A compressed block whose stored size disagrees with its stream, sealed again so that the
  // package opens.
  std::string package = ReadFile("c.dpf");
  // After compacting, 'b' is the only block; the 32-bit little-endian field at this offset is
  // raised by 1, and Reseal makes the package open again, so only verify can notice the change.
  const std::size_t sizeField = pkgfile::kBlockAreaStart + 16 + 44;
  pkgfile::PutLe32(package, sizeField, pkgfile::Le32(package, sizeField) + 1);
  WriteFile("c.dpf", package);
  pkgfile::Reseal("c.dpf");
  // An "IMG" block whose bytes are no image.
  AddWithLibrary("c.dpf", "fake picture", "IMG", 1, "not an image");
  const ToolRun verify = Dpf({"verify", "c.dpf"});
  EXPECT_EQ(1, verify.status);
  EXPECT_NE(std::string::npos, verify.err.find("block 'b' (FILE)"));
  EXPECT_NE(std::string::npos, verify.err.find("block 'fake picture' (IMG) is not a readable image"));
}

TEST_F(DpfTool, ConvertKeepsTheVersion3OriginalAndNeverReplacesOne) {
  const std::string old = pkgfile::V3Package({{"map", "FILE", 1, 5, "12345"}});
  WriteFile("old.dpf", old);
  // With -o the converted package goes to the new name and the version 3 file is left untouched.
  ASSERT_EQ(0, Dpf({"convert", "old.dpf", "-o", "new.dpf"}).status);
  EXPECT_EQ(old, ReadFile("old.dpf"));
  EXPECT_EQ("12345", LoadWithLibrary("new.dpf", "FILE", "map"));

  // Without -o the package is converted under its own name, and the version 3 original is kept as
  // old_v3.dpf.
  ASSERT_EQ(0, Dpf({"convert", "old.dpf"}).status);
  EXPECT_EQ(old, ReadFile("old_v3.dpf"));
  EXPECT_EQ("12345", LoadWithLibrary("old.dpf", "FILE", "map"));

  // With that name taken, the original goes where the library's own conversion puts it.
  WriteFile("again.dpf", old);
  WriteFile("again_v3.dpf", "someone's file");
  const ToolRun again = Dpf({"convert", "again.dpf"});
  ASSERT_EQ(0, again.status) << again.err;
  // The name the original was saved under is printed, and the file that already held old_v3's name
  // is left alone.
  EXPECT_NE(std::string::npos, again.out.find("'again_v3_2.dpf'"));
  EXPECT_EQ("someone's file", ReadFile("again_v3.dpf"));
  EXPECT_EQ(old, ReadFile("again_v3_2.dpf"));
  EXPECT_EQ("12345", LoadWithLibrary("again.dpf", "FILE", "map"));
  EXPECT_TRUE(NoLeftovers(Listing()));
}

TEST_F(DpfTool, ImagesGoInAndOutAsBitmaps) {
  tsx::test::Surface picture(tsx::test::NewSurface(12, 7));
  for (int y = 0; y < 7; ++y) {
    SDL_Rect row = {0, static_cast<Sint16>(y), 12, 1};
    // Each row gets its own colour: red 30*y, green 200 and blue 255-30*y, so row 6 is (180, 200,
    // 75); all of these fit in a byte.
    SDL_FillRect(picture, &row, SDL_MapRGB(picture->format, Uint8(30 * y), 200, Uint8(255 - 30 * y)));
  }
  ASSERT_EQ(0, SDL_SaveBMP(picture, "in.bmp"));
  // add-image names the block after the file without its extension, so in.bmp becomes the block
  // "in".
  ASSERT_EQ(0, Dpf({"add-image", "img.dpf", "in.bmp"}).status);
  ASSERT_EQ(0, Dpf({"export-image", "img.dpf", "in", "out.bmp"}).status);
  tsx::test::Surface loaded(SDL_LoadBMP("out.bmp"));
  ASSERT_NE(nullptr, loaded.surface);
  // Converting to the original surface's format lets SDL_GetRGB read the exported pixels in the
  // same way the colours were written.
  tsx::test::Surface back(SDL_ConvertSurface(loaded, picture->format, 0));
  ASSERT_EQ(12, back->w);
  ASSERT_EQ(7, back->h);
  for (int y = 0; y < 7; ++y) {
    Uint8 r, g, b;
    SDL_GetRGB(tsx::test::PixelAt(back, 5, y), back->format, &r, &g, &b);
    EXPECT_EQ(30 * y, r);
    EXPECT_EQ(200, g);
    EXPECT_EQ(255 - 30 * y, b);
  }
  // A failed export must not leave an output file behind.
  EXPECT_EQ(1, Dpf({"export-image", "img.dpf", "missing", "x.bmp"}).status);
  EXPECT_NE(0, access("x.bmp", F_OK));
  // A package file is not a picture, so adding it as an image fails.
  EXPECT_EQ(1, Dpf({"add-image", "img.dpf", "img.dpf", "--name", "bad"}).status);
}

TEST_F(DpfTool, OnlyConvertChangesAVersion3Package) {
  const std::string old = pkgfile::V3Package({{"map", "FILE", 1, 5, "12345"}});
  WriteFile("old.dpf", old);
  WriteFile("file.txt", "x");
  // Every command except convert must refuse a version 3 package, whether it reads it or would
  // change it.
  const std::vector<std::vector<std::string>> commands = {
      {"list", "old.dpf"},      {"info", "old.dpf"},
      {"verify", "old.dpf"},    {"extract", "old.dpf", "map", "-o", "map.out"},
      {"extract", "old.dpf", "--all"},  {"export-image", "old.dpf", "map", "map.bmp"},
      {"add", "old.dpf", "file.txt"},   {"rm", "old.dpf", "map", "--type", "FILE"},
      {"compact", "old.dpf"},   {"protect", "old.dpf"},
  };
  for (const std::vector<std::string>& words : commands) {
    // The password is supplied so that protect reaches the version check instead of failing for
    // want of a password.
    const ToolRun run = Dpf(words, "DPF_PASSWORD=" + Quoted(kPassword));
    EXPECT_EQ(1, run.status) << words[0];
    EXPECT_NE(std::string::npos, run.err.find("'old.dpf' is a version 3 package: run dpf convert")) << run.err;
    EXPECT_EQ(old, ReadFile("old.dpf")) << words[0];
    // No command may convert the package on its own or keep a copy of the original.
    EXPECT_NE(0, access("old_v3.dpf", F_OK)) << words[0];
  }
  EXPECT_EQ(0, access("file.txt", F_OK));
  // file.txt must still exist and nothing named "map" may have been extracted.
  EXPECT_NE(0, access("map", F_OK));
  EXPECT_TRUE(NoLeftovers(Listing()));
}

TEST_F(DpfTool, AWrongPasswordIsReportedAsSuch) {
  AddWithLibrary("plain.dpf", "secret", "FILE", 0, Bytes(2000, 7));
  AddWithLibrary("plain.dpf", "notes", "FILE", 1, "some notes");
  ASSERT_EQ(0, Dpf({"protect", "plain.dpf"}, "DPF_PASSWORD=" + Quoted(kPassword)).status);
  const std::string before = ReadFile("plain_secure.dpf");
  WriteFile("file.txt", "x");
  const std::vector<std::vector<std::string>> commands = {
      {"list", "plain_secure.dpf"},
      {"list", "plain_secure.dpf", "--json"},
      {"verify", "plain_secure.dpf"},
      {"info", "plain_secure.dpf"},
      {"extract", "plain_secure.dpf", "secret", "-o", "out.bin"},
      {"add", "plain_secure.dpf", "file.txt"},
      {"compact", "plain_secure.dpf"},
      {"unprotect", "plain_secure.dpf"},
  };
  // "correct horsf" differs from the real password only in its last character, so a near miss must
  // fail as well.
  for (const char* wrong : {"wrong password", "correct horsf", "12345678"}) {
    for (const std::vector<std::string>& words : commands) {
      const ToolRun run = Dpf(words, std::string("DPF_PASSWORD=") + Quoted(wrong));
      EXPECT_EQ(1, run.status) << words[0] << " " << wrong;
      // The same message is given whether the password is wrong or the package is damaged.
      EXPECT_NE(std::string::npos, run.err.find("wrong password or damaged package")) << words[0] << ": " << run.err;
      EXPECT_EQ("", run.out) << words[0];
    }
  }
  EXPECT_EQ(before, ReadFile("plain_secure.dpf"));
  EXPECT_NE(0, access("out.bin", F_OK));
  // A failed unprotect must not leave behind the plain copy it would have written under this name.
  EXPECT_NE(0, access("plain_secure_unsecure.dpf", F_OK));
  const ToolRun right = Dpf({"list", "plain_secure.dpf"}, "DPF_PASSWORD=" + Quoted(kPassword));
  EXPECT_EQ(0, right.status) << right.err;
  EXPECT_NE(std::string::npos, right.out.find("secret"));
}

TEST_F(DpfTool, ControlBytesInNamesReachTheTerminalEscaped) {
  AddWithLibrary("names.dpf", "red\x1b[31mtext", "FILE", 1, "a");
  // The literal is split because a hex escape takes in every following hex digit: "\x9b2J" would
  // read 9b2 as one escape, but "\x9b" "2J" is the byte 0x9b followed by "2J". The type contains
  // an escape byte too.
  AddWithLibrary("names.dpf", "bell\a\x9b" "2J", "T\x1b", 1, "b");
  AddWithLibrary("names.dpf", "back\\slash", "FILE", 1, "c");
  const ToolRun list = Dpf({"list", "names.dpf"});
  ASSERT_EQ(0, list.status) << list.err;
  const ToolRun verify = Dpf({"verify", "names.dpf", "-v"});
  ASSERT_EQ(0, verify.status) << verify.err;
  // Both the listing and the verbose verify must print control bytes as backslash-x and two hex
  // digits, and print a backslash doubled, so no raw control byte reaches the terminal.
  for (const std::string& out : {list.out, verify.out}) {
    EXPECT_EQ(std::string::npos, out.find('\x1b'));
    EXPECT_EQ(std::string::npos, out.find('\a'));
    EXPECT_EQ(std::string::npos, out.find('\x9b'));
    EXPECT_NE(std::string::npos, out.find("red\\x1b[31mtext"));
    EXPECT_NE(std::string::npos, out.find("bell\\x07\\x9b2J"));
    EXPECT_NE(std::string::npos, out.find("T\\x1b"));
    EXPECT_NE(std::string::npos, out.find("back\\\\slash"));
  }
  // The error for a missing block escapes the name and the type it echoes back, just as the
  // listing does.
  const ToolRun missing = Dpf({"extract", "names.dpf", "red\x1b[31mtext", "--type", "X\x1b", "-o", "-"});
  EXPECT_EQ(1, missing.status);
  EXPECT_EQ(std::string::npos, missing.err.find('\x1b'));
  EXPECT_NE(std::string::npos, missing.err.find("no block 'red\\x1b[31mtext' of type X\\x1b"));
}

// Whether a work folder beside the package holds the tool's copy of it.
bool WorkCopyExists() {
  glob_t found {};
  // glob returns 0 only when at least one path matches; globfree runs in either case to release
  // what glob allocated.
  const bool exists = glob(".dpf-work-*/work.dpf", 0, nullptr, &found) == 0 && found.gl_pathc > 0;
  globfree(&found);
  return exists;
}

// Starts dpf with those words in a child process whose standard streams go to files; its id.
pid_t StartDpf(const std::vector<std::string>& words) {
  // The parent gets the child's id back at once, or -1 if fork failed, which the caller's
  // ASSERT_GT catches; only the child runs the lines below.
  const pid_t child = fork();
  if (child != 0) return child;
  const int out = open("tool.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(out, 1);
  // Standard output and standard error go to the same file, while standard input is inherited from
  // the test.
  dup2(out, 2);
  std::vector<char*> argv = {const_cast<char*>(DPF_PROGRAM)};
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  execv(DPF_PROGRAM, argv.data());
  // Reached only if execv failed; _exit ends the child without running the test program's exit
  // handlers or flushing its copied buffers.
  _exit(127);
}

TEST_F(DpfTool, InterruptedCommandsLeaveNoWorkFolders) {
  AddWithLibrary("keep.dpf", "first", "FILE", 0, Bytes(1000, 4));
  const std::string before = ReadFile("keep.dpf");
  // Opening a FIFO for reading blocks until some process opens it for writing, and none ever does,
  // so the tool stays stuck mid-add with its work copy in place.
  ASSERT_EQ(0, mkfifo("pipe", 0600));
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    // The tool waits for a writer on the pipe while its work folder holds the copy.
    const pid_t child = StartDpf({"add", "keep.dpf", "pipe"});
    ASSERT_GT(child, 0);
    bool working = false;
    // The loop polls up to 6000 times at 10 ms apart, about a minute in all, before it gives up on
    // the work copy appearing.
    for (int poll = 0; poll < 6000 && !working; ++poll) {
      working = WorkCopyExists();
      if (!working) usleep(10000);
    }
    ASSERT_TRUE(working) << "the tool never started its work";
    ASSERT_EQ(0, kill(child, signal));
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    // The tool must end by the same signal it was sent, not by a normal exit, and by then its work
    // folder must be gone and the package unchanged.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_TRUE(NoLeftovers(Listing())) << Listing();
    EXPECT_EQ(before, ReadFile("keep.dpf"));
  }
}

// A 32-bit number in the big-endian order PNG uses.
std::string BigEndian32(Uint32 value) {
  // The most significant byte comes first; the char conversions keep only the low 8 bits of each
  // shift.
  return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

// One PNG chunk with its CRC-32.
std::string PngChunk(const std::string& type, const std::string& data) {
  const std::string typed = type + data;
  // The length counts only the data, while the CRC covers the type and the data together.
  return BigEndian32(Uint32(data.size())) + typed +
         BigEndian32(Tessarix.CRC32(typed.data(), static_cast<int>(typed.size())));
}

// An 8-bit grey PNG (colour type 0) of those pixels, rows unfiltered in one stored
// (uncompressed) deflate block.
std::string GreyPng(int width, int height, const std::string& pixels) {
  std::string rows;
  // Each row is a filter-type byte of 0, meaning unfiltered, followed by its width in pixels; 6x4
  // gives 4 * (1 + 6) = 28 bytes.
  for (int y = 0; y < height; ++y) rows += '\0' + pixels.substr(std::size_t(y * width), std::size_t(width));
  Uint32 a = 1, b = 0;
  // This computes the Adler-32 checksum that ends a zlib stream: a sums the bytes and b sums the
  // running values of a, both modulo 65521.
  for (unsigned char c : rows) a = (a + c) % 65521, b = (b + a) % 65521;
  const Uint16 length = Uint16(rows.size());
  // A zlib header, then one final stored block whose 16-bit length and its ones' complement follow
  // low byte first; the rows must therefore fit in 65535 bytes.
  std::string stream = {'\x78', '\x01', '\x01', char(length), char(length >> 8), char(~length), char(~length >> 8)};
  stream += rows + BigEndian32((b << 16) | a);
  // IHDR holds the width, the height, a bit depth of 8, colour type 0, and zero compression,
  // filter and interlace methods.
  const std::string header = BigEndian32(Uint32(width)) + BigEndian32(Uint32(height)) + std::string("\x08\0\0\0\0", 5);
  return "\x89PNG\r\n\x1a\n" + PngChunk("IHDR", header) + PngChunk("IDAT", stream) + PngChunk("IEND", "");
}

TEST_F(DpfTool, PngPicturesKeepTheirAlphaThroughAPackage) {
  SDL_Surface* made = SDL_CreateRGBSurface(SDL_SWSURFACE | SDL_SRCALPHA, 9, 5, 32, 0x000000FF, 0x0000FF00,
                                           0x00FF0000, 0xFF000000);
  tsx::test::Surface picture(made);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 9; ++x) {
      SDL_Rect dot = {static_cast<Sint16>(x), static_cast<Sint16>(y), 1, 1};
      SDL_FillRect(picture, &dot, SDL_MapRGBA(picture->format, Uint8(25 * x), Uint8(50 * y), 77, Uint8(30 * x + y)));
    }
  ASSERT_EQ(1, IImage->SavePNG("in.png", picture));
  ASSERT_EQ(0, Dpf({"add-image", "img.dpf", "in.png"}).status);

  // The block is the one the library writes from the loaded picture.
  tsx::test::Surface loaded(IMG_Load("in.png"));
  ASSERT_NE(nullptr, loaded.surface);
  ASSERT_EQ(1, IImage->Save("library.dpf", "in", loaded));
  // The tool's block must match byte for byte the block the library writes from the same loaded
  // picture.
  EXPECT_EQ(LoadWithLibrary("library.dpf", "IMG", "in"), LoadWithLibrary("img.dpf", "IMG", "in"));

  // An upper-case .PNG name must give a PNG as well, with its alpha channel kept.
  for (const char* output : {"out.png", "OUT.PNG"}) {
    ASSERT_EQ(0, Dpf({"export-image", "img.dpf", "in", output}).status);
    tsx::test::Surface back(IMG_Load(output));
    ASSERT_NE(nullptr, back.surface) << output;
    ASSERT_EQ(9, back->w);
    ASSERT_EQ(5, back->h);
    ASSERT_NE(0u, back->format->Amask) << output;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 9; ++x) {
        Uint8 r, g, b, a;
        SDL_GetRGBA(tsx::test::PixelAt(back, x, y), back->format, &r, &g, &b, &a);
        EXPECT_EQ((std::vector<int>{25 * x, 50 * y, 77, 30 * x + y}), (std::vector<int>{r, g, b, a})) << x << "," << y;
      }
  }
  // A grey PNG comes in as a paletted picture.
  std::string greyPixels;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) greyPixels += char(40 * x + y);
  WriteFile("grey.png", GreyPng(6, 4, greyPixels));
  ASSERT_EQ(0, Dpf({"add-image", "img.dpf", "grey.png"}).status);
  ASSERT_EQ(0, Dpf({"export-image", "img.dpf", "grey", "grey.bmp"}).status);
  tsx::test::Surface greyBack(SDL_LoadBMP("grey.bmp"));
  ASSERT_NE(nullptr, greyBack.surface);
  for (int x = 0; x < 6; ++x) {
    Uint8 r, g, b;
    SDL_GetRGB(tsx::test::PixelAt(greyBack, x, 2), greyBack->format, &r, &g, &b);
    EXPECT_EQ(40 * x + 2, r);
    EXPECT_EQ(r, b);
  }
  // A BMP name still gives a BMP.
  ASSERT_EQ(0, Dpf({"export-image", "img.dpf", "in", "out.bmp"}).status);
  // BMP files begin with the bytes "BM".
  EXPECT_EQ("BM", ReadFile("out.bmp").substr(0, 2));
  EXPECT_TRUE(NoLeftovers(Listing()));
}

// What the shell completion offers for the words of a command line (the last one being
// completed), in a plain bash without the bash-completion package.
std::vector<std::string> Completions(const std::vector<std::string>& words) {
  const std::string program = DPF_PROGRAM;
  // The tool's directory goes first on PATH so that the completion script can call the tool to
  // read block names.
  const std::string folder = program.substr(0, program.rfind('/'));
  std::string script = "source " + Quoted(DPF_COMPLETION) + " && COMP_WORDS=(";
  for (const std::string& word : words) script += Quoted(word) + " ";
  // COMP_WORDS and COMP_CWORD are set by hand as bash would set them, with the last word being
  // completed; _dpf fills COMPREPLY, which is printed one entry per line.
  script += "); COMP_CWORD=" + std::to_string(words.size() - 1) + "; _dpf; printf '%s\\n' \"${COMPREPLY[@]}\"";
  const std::string command = "PATH=" + Quoted(folder) + ":\"$PATH\" bash --norc --noprofile -c " + Quoted(script) +
                              " > completion.out 2>&1";
  std::vector<std::string> offered;
  // A failed bash run comes back as a single entry holding its output, so the comparison in the
  // test shows what went wrong.
  if (std::system(command.c_str()) != 0) return {"<bash failed: " + ReadFile("completion.out") + ">"};
  std::string line;
  for (char c : ReadFile("completion.out")) {
    if (c != '\n') {
      line += c;
    } else if (!line.empty()) {
      offered.push_back(line);
      line.clear();
    }
  }
  return offered;
}

TEST_F(DpfTool, CompletionOffersBlockNamesWhereABlockNameGoes) {
  AddWithLibrary("game.dpf", "title", "IMG", 1, "x");
  AddWithLibrary("game.dpf", "tiles", "TILE", 1, "x");
  AddWithLibrary("game.dpf", "level one", "FILE", 1, "x");
  AddWithLibrary("game.dpf", "gone", "FILE", 1, "x");
  // The deleted block "gone" must not be offered, as the case for "g" below shows.
  ASSERT_EQ(0, Dpf({"rm", "game.dpf", "gone", "--type", "FILE"}).status);
  WriteFile("title.txt", "x");
  using Words = std::vector<std::string>;
  struct Case {
    Words words;
    Words offered;
  };
  // A block name with a space is offered escaped; once the block name is given, file names are
  // offered; after --method the choices are 0, 1 and 2.
  const Case cases[] = {
      {{"dpf", "ex"}, {"export-image", "extract"}},
      {{"dpf", "extract", "game.dpf", "ti"}, {"tiles", "title"}},
      {{"dpf", "extract", "game.dpf", "le"}, {"level\\ one"}},
      {{"dpf", "extract", "--type", "FILE", "game.dpf", "g"}, {}},
      {{"dpf", "rm", "game.dpf", "t"}, {"tiles", "title"}},
      {{"dpf", "export-image", "game.dpf", "tit"}, {"title"}},
      {{"dpf", "export-image", "game.dpf", "title", "tit"}, {"title.txt"}},
      {{"dpf", "add", "game.dpf", "tit"}, {"title.txt"}},
      {{"dpf", "list", "ga"}, {"game.dpf"}},
      {{"dpf", "extract", "game.dpf", "--f"}, {"--force"}},
      {{"dpf", "add", "game.dpf", "x", "--method", ""}, {"0", "1", "2"}},
  };
  for (const Case& c : cases) {
    Words offered = Completions(c.words);
    // Sorted because the order in which completion offers words is not part of what is checked.
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(c.offered, offered) << c.words.back();
  }
}

TEST_F(DpfTool, EveryCommandHasHelp) {
  for (const char* command : {"list", "info", "create", "add", "extract", "rm", "compact", "protect", "unprotect",
                              "verify", "convert", "add-image", "export-image"}) {
    const ToolRun help = Dpf({command, "--help"});
    EXPECT_EQ(0, help.status) << command;
    // A find result of 0 means the help text begins with the usage line.
    EXPECT_EQ(0u, help.out.find(std::string("usage: dpf ") + command)) << help.out;
  }
  // create and convert are left out of this list, so they are not required to show
  // --password-file.
  for (const char* command : {"list", "info", "add", "extract", "rm", "compact", "protect", "unprotect", "verify",
                              "add-image", "export-image"})
    EXPECT_NE(std::string::npos, Dpf({command, "--help"}).out.find("[--password-file FILE]\n")) << command;
  const std::string extract = Dpf({"extract", "--help"}).out;
  EXPECT_NE(std::string::npos, extract.find("[--sanitize-names]"));
  EXPECT_NE(std::string::npos, extract.find("[--force]"));
  const ToolRun overview = Dpf({"--help"});
  EXPECT_EQ(0, overview.status);
  EXPECT_NE(std::string::npos, overview.out.find("export-image"));
  // Running with no command at all is wrong usage.
  EXPECT_EQ(2, Dpf({}).status);
}

}  // namespace
