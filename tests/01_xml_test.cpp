// XML document handles: the ten slots, the cursor and its moves, attributes, text, nodes,
// and documents read from and written to files and package blocks.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dpf_files.h"
#include "file_limits.h"
#include "package_blocks.h"
#include "platform/platform.h"
#include "tsx_test.h"

using tsx::test::LogContains;
using tsx::test::ReadFile;
using tsx::test::WriteFile;

namespace {

// Saving this document unchanged must give it back byte for byte, so its four-space indentation
// and the " />" on empty elements are exactly what the writer produces.
constexpr char kConfig[] =
    "<?xml version=\"1.0\" ?>\n"
    "<config version=\"3\">\n"
    "    <video width=\"640\" height=\"480\" gamma=\"1.25\" name=\"main\">fast</video>\n"
    "    <audio>\n"
    "        <music volume=\"96\" />\n"
    "        <sound volume=\"128\" />\n"
    "    </audio>\n"
    "    <keys />\n"
    "</config>\n";

// The engine started without a screen; documents and packages live in the suite's scratch
// directory. Every handle a test opens is closed at its end.
class XmlDocuments : public tsx::test::EngineTest {
 protected:
  bool WantsScreen() const override { return false; }
  // All ten handles are closed, including ones that were never opened; closing a slot that is not
  // open does nothing and writes nothing, as the bad-handle test checks.
  void TearDown() override {
    for (int handle = 1; handle <= 10; ++handle) Tessarix.XMLClose(handle);
    EngineTest::TearDown();
  }

  // Writes the text to a file and opens it; the handle.
  int OpenText(const std::string& text, const char* path = "doc.xml") {
    WriteFile(path, text);
    const int handle = Tessarix.XMLOpen(path);
    // This uses EXPECT rather than ASSERT because gtest's fatal assertions only compile inside
    // functions that return void.
    EXPECT_GT(handle, 0);
    return handle;
  }

  // The name of the element under the cursor ("" when it points nowhere).
  static std::string Current(int handle) {
    // GetName returns null, and logs an error, when the cursor is on no element; this turns that
    // case into an empty string.
    const char* name = Tessarix.XMLNodeGetName(handle);
    return name ? name : "";
  }
};

// The bytes of a package's "FILE" block (empty when it cannot be read).
std::string FileBlock(const char* package, const char* name) {
  // The package is closed even when the block cannot be loaded, in which case LoadBlockBytes gives
  // an empty string.
  const int handle = IStuffDPF->Open(package);
  std::string bytes = tsx::test::dpf::LoadBlockBytes(handle, "FILE", name);
  IStuffDPF->Close(handle);
  return bytes;
}

}  // namespace

TEST_F(XmlDocuments, TenDocumentsOpenAndTheEleventhIsRefused) {
  WriteFile("doc.xml", kConfig);
  std::remove("slots.dpf");
  ASSERT_TRUE(tsx::test::AddRawBlock("slots.dpf", "doc.xml", "FILE", kConfig));
  std::vector<int> handles;
  // Even values of i open the block from the package and odd values open the file, so both sources
  // fill slots; the handles come out as 1 to 10 in order.
  for (int i = 0; i < 10; ++i) handles.push_back(i % 2 ? Tessarix.XMLOpen("doc.xml") : Tessarix.XMLOpen("slots.dpf", "doc.xml"));
  EXPECT_EQ(handles, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

  // Refusals from both sources give the same limit message, naming the file, or the package and
  // the block, in quotes.
  EXPECT_EQ(Tessarix.XMLOpen("doc.xml"), 0);
  EXPECT_TRUE(LogContains(" \xB7 [Tessarix.XMLOpen('doc.xml')] Error: reached maximum XML files opened (10)\n"));
  EXPECT_EQ(Tessarix.XMLOpen("slots.dpf", "doc.xml"), 0);
  EXPECT_TRUE(LogContains(
      " \xB7 [Tessarix.XMLOpen('slots.dpf','doc.xml')] Error: reached maximum XML files opened (10)\n"));

  // Every slot is its own document.
  for (int handle : handles) {
    // Each root gets a different name and then every name is read back; if any two slots shared
    // one document, the later rename would show in both.
    ASSERT_EQ(Tessarix.XMLNodeFirst(handle), 1);
    ASSERT_EQ(Tessarix.XMLNodeRename(handle, ("root" + std::to_string(handle)).c_str()), 1);
  }
  for (int handle : handles) EXPECT_EQ(Current(handle), "root" + std::to_string(handle));

  // A closed slot is the next one taken.
  Tessarix.XMLClose(4);
  // Closing slot 4 and opening again gives 4, not 11, because the lowest free slot is reused.
  EXPECT_EQ(Tessarix.XMLOpen("doc.xml"), 4);
}

// Every function is called for each bad handle.
TEST_F(XmlDocuments, BadHandlesAndClosedSlotsFailQuietly) {
  const int open = OpenText(kConfig);
  const int closed = OpenText(kConfig, "other.xml");
  Tessarix.XMLClose(closed);
  const std::string logBefore = tsx::test::LogText();
  const char* text = "x";
  int number = 0;
  double real = 0;
  // Handles 0, -1, 11 and 1000 are out of range and the last one is a closed slot; each call
  // returns 0, null or false and adds nothing to the log, which is compared in full afterwards.
  for (int handle : {0, -1, 11, 1000, closed}) {
    SCOPED_TRACE(handle);
    EXPECT_EQ(Tessarix.XMLNodeFirst(handle), 0);
    EXPECT_EQ(Tessarix.XMLNodeNext(handle), 0);
    EXPECT_EQ(Tessarix.XMLNodeParent(handle), 0);
    EXPECT_EQ(Tessarix.XMLNodeChild(handle), 0);
    EXPECT_EQ(Tessarix.XMLNodePointTo(handle, 1, "config"), 0);
    EXPECT_EQ(Tessarix.XMLNodeRemove(handle), 0);
    EXPECT_EQ(Tessarix.XMLNodeCreate(handle, "a"), 0);
    EXPECT_EQ(Tessarix.XMLNodeRename(handle, "a"), 0);
    EXPECT_EQ(Tessarix.XMLNodeGetName(handle), nullptr);
    EXPECT_EQ(Tessarix.XMLAttributeSet(handle, "a", "b"), 0);
    EXPECT_EQ(Tessarix.XMLAttributeSet(handle, "a", 1), 0);
    EXPECT_EQ(Tessarix.XMLAttributeSet(handle, "a", 1.5), 0);
    EXPECT_EQ(Tessarix.XMLAttributeGet(handle, "a", &text), 0);
    EXPECT_EQ(Tessarix.XMLAttributeGet(handle, "a", &number), 0);
    EXPECT_EQ(Tessarix.XMLAttributeGet(handle, "a", &real), 0);
    EXPECT_EQ(Tessarix.XMLAttributeRemove(handle, "a"), 0);
    EXPECT_EQ(Tessarix.XMLTextGet(handle), nullptr);
    EXPECT_EQ(Tessarix.XMLTextSet(handle, "a"), 0);
    EXPECT_EQ(Tessarix.XMLTextRemove(handle), 0);
    EXPECT_EQ(Tessarix.XMLSave(handle, "unwritten.xml"), 0);
    // The package form of XMLSave returns a bool, while the file form returns an int, so this
    // check uses EXPECT_FALSE.
    EXPECT_FALSE(Tessarix.XMLSave(handle, "unwritten.dpf", "unwritten.xml"));
    Tessarix.XMLClose(handle);
  }
  EXPECT_EQ(tsx::test::LogText(), logBefore);
  EXPECT_FALSE(tsx::platform::FileExists("unwritten.xml"));
  EXPECT_FALSE(tsx::platform::FileExists("unwritten.dpf"));
  // The open slot still answers afterwards, so the failed calls on the closed slot left the other
  // slots alone.
  EXPECT_EQ(Tessarix.XMLNodeFirst(open), 1);  // the open one is untouched
}

TEST_F(XmlDocuments, ElementOperationsNeedTheCursorOnAnElement) {
  const int handle = OpenText(kConfig);
  // Error messages show handle minus one, the zero-based slot, so handle 1 appears as "(0)".
  const std::string slot = std::to_string(handle - 1);
  const char* text = nullptr;
  int number = 0;
  double real = 0;
  struct Case {
    const char* operation;
    int result;
  };
  // Each call runs while the array is being built, straight after opening, when the cursor is on
  // no element. The three Set and three Get calls are summed, so 0 means all three failed.
  const Case cases[] = {
      {"XMLNodeNext", Tessarix.XMLNodeNext(handle)},
      {"XMLNodeParent", Tessarix.XMLNodeParent(handle)},
      {"XMLNodeChild", Tessarix.XMLNodeChild(handle)},
      {"XMLNodeRemove", Tessarix.XMLNodeRemove(handle)},
      {"XMLNodeCreate", Tessarix.XMLNodeCreate(handle, "a")},
      {"XMLNodeRename", Tessarix.XMLNodeRename(handle, "a")},
      {"XMLNodeGetName", Tessarix.XMLNodeGetName(handle) != nullptr},
      {"XMLAttributeSet", Tessarix.XMLAttributeSet(handle, "a", "b") + Tessarix.XMLAttributeSet(handle, "a", 1) +
                              Tessarix.XMLAttributeSet(handle, "a", 2.0)},
      {"XMLAttributeGet", Tessarix.XMLAttributeGet(handle, "a", &text) + Tessarix.XMLAttributeGet(handle, "a", &number) +
                              Tessarix.XMLAttributeGet(handle, "a", &real)},
      {"XMLAttributeRemove", Tessarix.XMLAttributeRemove(handle, "a")},
      {"XMLTextGet", Tessarix.XMLTextGet(handle) != nullptr},
      {"XMLTextSet", Tessarix.XMLTextSet(handle, "a")},
      {"XMLTextRemove", Tessarix.XMLTextRemove(handle)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.result, 0) << c.operation;
    // The message only has to appear somewhere in the log, so a single message from the summed
    // calls is enough to pass.
    EXPECT_TRUE(LogContains(std::string(" \xB7 [Tessarix.") + c.operation + "(" + slot +
                            ")] Error: there is not an element pointed.\n"))
        << c.operation;
  }
  // Nothing changed: the root still has its name and no new children.
  ASSERT_EQ(Tessarix.XMLNodeFirst(handle), 1);
  EXPECT_EQ(Current(handle), "config");
  ASSERT_EQ(Tessarix.XMLSave(handle, "unchanged.xml"), 1);
  // A save identical to the source proves that none of the refused calls changed the document.
  EXPECT_EQ(ReadFile("unchanged.xml"), kConfig);
}

TEST_F(XmlDocuments, CursorMovesOverElementsAndStaysWhenItCannot) {
  const int handle = OpenText(kConfig);
  ASSERT_EQ(Tessarix.XMLNodeFirst(handle), 1);
  EXPECT_EQ(Current(handle), "config");
  // The root has no element above it, so Parent fails and the cursor stays where it is.
  EXPECT_EQ(Tessarix.XMLNodeParent(handle), 0);  // the document is not an element
  EXPECT_EQ(Tessarix.XMLNodeNext(handle), 0);
  EXPECT_EQ(Current(handle), "config");

  ASSERT_EQ(Tessarix.XMLNodeChild(handle), 1);
  EXPECT_EQ(Current(handle), "video");
  // The only child of video is text, so Child finds no element and the cursor stays on video.
  EXPECT_EQ(Tessarix.XMLNodeChild(handle), 0);  // only text inside
  EXPECT_EQ(Current(handle), "video");
  ASSERT_EQ(Tessarix.XMLNodeNext(handle), 1);
  EXPECT_EQ(Current(handle), "audio");
  // Child goes to music, the first child of audio, and Next then moves on to sound.
  ASSERT_EQ(Tessarix.XMLNodeChild(handle), 1);
  ASSERT_EQ(Tessarix.XMLNodeNext(handle), 1);
  EXPECT_EQ(Current(handle), "sound");
  EXPECT_EQ(Tessarix.XMLNodeNext(handle), 0);
  EXPECT_EQ(Current(handle), "sound");
  // Parent goes back up to audio, and Next from there goes on to its sibling keys.
  ASSERT_EQ(Tessarix.XMLNodeParent(handle), 1);
  EXPECT_EQ(Current(handle), "audio");
  ASSERT_EQ(Tessarix.XMLNodeNext(handle), 1);
  EXPECT_EQ(Current(handle), "keys");
}

TEST_F(XmlDocuments, PointToFollowsAPathFromTheDocument) {
  const int handle = OpenText(kConfig);
  struct Case {
    std::vector<const char*> path;
    int result;
    const char* landsOn;  // the cursor afterwards (it starts on "keys")
  };
  const Case cases[] = {
      {{"config", "video"}, 1, "video"},
      {{"config", "audio", "sound"}, 1, "sound"},
      {{"config"}, 1, "config"},
      {{"other", "video"}, 0, "keys"},
      {{"config", "sound"}, 0, "keys"},  // only direct children count
      {{"video"}, 0, "keys"},
      {{"config", "audio", "music", "deeper"}, 0, "keys"},
      {{nullptr}, 0, "keys"},
      {{"config", nullptr}, 0, "keys"},
  };
  for (const Case& c : cases) {
    // Each case first moves to config/keys. A failed path therefore leaves the cursor on keys,
    // which shows that the cursor moves only when the whole path is found.
    ASSERT_EQ(Tessarix.XMLNodePointTo(handle, 2, "config", "keys"), 1);
    int result = -1;
    // The count argument says how many names follow, so the call passes exactly as many names as
    // the case holds.
    switch (c.path.size()) {
      case 1: result = Tessarix.XMLNodePointTo(handle, 1, c.path[0]); break;
      case 2: result = Tessarix.XMLNodePointTo(handle, 2, c.path[0], c.path[1]); break;
      case 3: result = Tessarix.XMLNodePointTo(handle, 3, c.path[0], c.path[1], c.path[2]); break;
      case 4: result = Tessarix.XMLNodePointTo(handle, 4, c.path[0], c.path[1], c.path[2], c.path[3]); break;
    }
    // A null first name is printed as "null", because a null const char* cannot be streamed into
    // the message.
    EXPECT_EQ(result, c.result) << c.path.size() << " " << (c.path[0] ? c.path[0] : "null");
    EXPECT_EQ(Current(handle), c.landsOn) << c.path.size() << " " << (c.path[0] ? c.path[0] : "null");
  }
  // A count of zero or less fails without reading any names, and the cursor stays where it was.
  EXPECT_EQ(Tessarix.XMLNodePointTo(handle, 0, "config"), 0);
  EXPECT_EQ(Tessarix.XMLNodePointTo(handle, -2, "config"), 0);
  EXPECT_EQ(Current(handle), "keys");
}

TEST_F(XmlDocuments, AttributesReadAsTextAndAsNumbers) {
  const int handle = OpenText(kConfig);
  ASSERT_EQ(Tessarix.XMLNodePointTo(handle, 2, "config", "video"), 1);
  // A value that is not a number is added so that the numeric reads have an attribute to fail on.
  ASSERT_EQ(Tessarix.XMLAttributeSet(handle, "bad", "abc"), 1);

  const char* text = "untouched";
  ASSERT_EQ(Tessarix.XMLAttributeGet(handle, "name", &text), 1);
  EXPECT_STREQ(text, "main");
  // Reading a missing attribute as text still returns 1 and sets the pointer to null. The numeric
  // reads below return 0 instead and leave their destination untouched, which is why -7 remains.
  ASSERT_EQ(Tessarix.XMLAttributeGet(handle, "missing", &text), 1);
  EXPECT_EQ(text, nullptr);

  struct Case {
    const char* name;
    int intResult, intValue;
    int realResult;
    double realValue;
  };
  const Case cases[] = {
      {"width", 1, 640, 1, 640.0},
      {"gamma", 1, 1, 1, 1.25},  // a whole number reads the leading digits, as TinyXML does
      {"bad", 0, -7, 0, -7.0},
      {"missing", 0, -7, 0, -7.0},
  };
  for (const Case& c : cases) {
    int number = -7;
    double real = -7.0;
    EXPECT_EQ(Tessarix.XMLAttributeGet(handle, c.name, &number), c.intResult) << c.name;
    EXPECT_EQ(number, c.intValue) << c.name;
    EXPECT_EQ(Tessarix.XMLAttributeGet(handle, c.name, &real), c.realResult) << c.name;
    EXPECT_DOUBLE_EQ(real, c.realValue) << c.name;
  }

  // Numbers are written in TinyXML's text form, and a set replaces the old value.
  ASSERT_EQ(Tessarix.XMLAttributeSet(handle, "width", 800), 1);
  ASSERT_EQ(Tessarix.XMLAttributeSet(handle, "gamma", 2.5), 1);
  ASSERT_EQ(Tessarix.XMLAttributeGet(handle, "width", &text), 1);
  EXPECT_STREQ(text, "800");
  ASSERT_EQ(Tessarix.XMLAttributeGet(handle, "gamma", &text), 1);
  EXPECT_STREQ(text, "2.5");

  ASSERT_EQ(Tessarix.XMLAttributeRemove(handle, "width"), 1);
  // Removing an attribute that does not exist still returns 1.
  EXPECT_EQ(Tessarix.XMLAttributeRemove(handle, "width"), 1);  // already gone
  int number = 0;
  EXPECT_EQ(Tessarix.XMLAttributeGet(handle, "width", &number), 0);

  // Null names, texts and destinations fail without a message.
  const std::string logBefore = tsx::test::LogText();
  EXPECT_EQ(Tessarix.XMLAttributeSet(handle, nullptr, "x"), 0);
  EXPECT_EQ(Tessarix.XMLAttributeSet(handle, "x", static_cast<const char*>(nullptr)), 0);
  EXPECT_EQ(Tessarix.XMLAttributeGet(handle, nullptr, &text), 0);
  EXPECT_EQ(Tessarix.XMLAttributeGet(handle, "name", static_cast<int*>(nullptr)), 0);
  EXPECT_EQ(Tessarix.XMLAttributeRemove(handle, nullptr), 0);
  EXPECT_EQ(Tessarix.XMLNodeCreate(handle, nullptr), 0);
  EXPECT_EQ(Tessarix.XMLNodeRename(handle, nullptr), 0);
  EXPECT_EQ(Tessarix.XMLTextSet(handle, nullptr), 0);
  EXPECT_EQ(tsx::test::LogText(), logBefore);
}

TEST_F(XmlDocuments, TextIsTheFirstTextChild) {
  const int handle = OpenText("<a><empty/><mixed><b/>first<c/>second</mixed><video>fast</video></a>");
  ASSERT_EQ(Tessarix.XMLNodePointTo(handle, 2, "a", "video"), 1);
  EXPECT_STREQ(Tessarix.XMLTextGet(handle), "fast");
  ASSERT_EQ(Tessarix.XMLTextSet(handle, "slow"), 1);
  EXPECT_STREQ(Tessarix.XMLTextGet(handle), "slow");

  ASSERT_EQ(Tessarix.XMLNodePointTo(handle, 2, "a", "mixed"), 1);
  // Mixed holds <b/>first<c/>second, so Get returns the first text, "first".
  EXPECT_STREQ(Tessarix.XMLTextGet(handle), "first");
  ASSERT_EQ(Tessarix.XMLTextRemove(handle), 1);
  // Once "first" is removed, Get gives "" rather than moving on to "second"; "second" stays in the
  // document, as the saved output shows.
  EXPECT_STREQ(Tessarix.XMLTextGet(handle), "");

  // An element without children gets one text child; removing text from it still works.
  ASSERT_EQ(Tessarix.XMLNodePointTo(handle, 2, "a", "empty"), 1);
  // An element with no children gives null for its text, and removing text from it still returns
  // 1.
  EXPECT_EQ(Tessarix.XMLTextGet(handle), nullptr);
  EXPECT_EQ(Tessarix.XMLTextRemove(handle), 1);
  ASSERT_EQ(Tessarix.XMLTextSet(handle, "new"), 1);
  EXPECT_STREQ(Tessarix.XMLTextGet(handle), "new");

  // An element with only element children gets its text first.
  ASSERT_EQ(Tessarix.XMLNodeFirst(handle), 1);
  // The root has only element children, and the new text goes in before them, as the "<a>lead"
  // line shows.
  ASSERT_EQ(Tessarix.XMLTextSet(handle, "lead"), 1);
  ASSERT_EQ(Tessarix.XMLSave(handle, "text.xml"), 1);
  // Text-only elements stay on one line, element children are indented four spaces deeper, and
  // "second" stays on the line of the <c /> before it.
  EXPECT_EQ(ReadFile("text.xml"),
            "<a>lead\n"
            "    <empty>new</empty>\n"
            "    <mixed>\n        <b />\n        <c />second\n    </mixed>\n"
            "    <video>slow</video>\n"
            "</a>\n");
}

TEST_F(XmlDocuments, NodesAreCreatedRenamedAndRemoved) {
  const int handle = OpenText(kConfig);
  ASSERT_EQ(Tessarix.XMLNodePointTo(handle, 2, "config", "keys"), 1);
  // Each new element is added as the last child of keys, so "up" comes first and "down" second.
  ASSERT_EQ(Tessarix.XMLNodeCreate(handle, "up"), 1);
  ASSERT_EQ(Tessarix.XMLNodeCreate(handle, "down"), 1);
  EXPECT_EQ(Current(handle), "keys");  // the cursor stays
  ASSERT_EQ(Tessarix.XMLNodeChild(handle), 1);
  ASSERT_EQ(Tessarix.XMLNodeNext(handle), 1);
  EXPECT_EQ(Current(handle), "down");
  ASSERT_EQ(Tessarix.XMLNodeRename(handle, "fire"), 1);
  EXPECT_EQ(Current(handle), "fire");

  // Removing moves the cursor to the parent, never leaving it on the removed element.
  ASSERT_EQ(Tessarix.XMLNodePointTo(handle, 2, "config", "audio"), 1);
  // Removing audio moves the cursor to config, its parent.
  ASSERT_EQ(Tessarix.XMLNodeRemove(handle), 1);
  EXPECT_EQ(Current(handle), "config");
  EXPECT_EQ(Tessarix.XMLNodePointTo(handle, 2, "config", "audio"), 0);
  ASSERT_EQ(Tessarix.XMLSave(handle, "nodes.xml"), 1);
  EXPECT_EQ(ReadFile("nodes.xml"),
            "<?xml version=\"1.0\" ?>\n"
            "<config version=\"3\">\n"
            "    <video width=\"640\" height=\"480\" gamma=\"1.25\" name=\"main\">fast</video>\n"
            "    <keys>\n        <up />\n        <fire />\n    </keys>\n"
            "</config>\n");

  // The root removed, the cursor points nowhere and the document has no root.
  ASSERT_EQ(Tessarix.XMLNodeRemove(handle), 1);
  EXPECT_EQ(Tessarix.XMLNodeGetName(handle), nullptr);
  EXPECT_TRUE(LogContains(" \xB7 [Tessarix.XMLNodeGetName(" + std::to_string(handle - 1) +
                          ")] Error: there is not an element pointed.\n"));
  // With no root left, First has no element to go to.
  EXPECT_EQ(Tessarix.XMLNodeFirst(handle), 0);
}

TEST_F(XmlDocuments, UnreadableFilesTakeNoSlot) {
  struct Case {
    const char* path;
    const char* contents;  // null: no file
    const char* error;
  };
  // The parser's own description of each failure is logged after "Error: ".
  const Case cases[] = {
      {"missing.xml", nullptr, "Failed to open file"},
      {".", nullptr, "Failed to open file"},  // a folder
      {"broken.xml", "<config><video></config>", "Error reading end tag."},
      {"empty.xml", "", "Error document empty."},
  };
  for (const Case& c : cases) {
    if (c.contents) WriteFile(c.path, c.contents);
    EXPECT_EQ(Tessarix.XMLOpen(c.path), 0) << c.path;
    // Each case also checks that the failure is logged with the path in quotes.
    EXPECT_TRUE(LogContains(std::string(" \xB7 [Tessarix.XMLOpen('") + c.path + "')] Error: " + c.error + "\n"))
        << c.path;
  }
  // A null path returns 0; the log is not checked for this case.
  EXPECT_EQ(Tessarix.XMLOpen(nullptr), 0);
  // A handle of 1 here shows that none of the failed opens kept a slot.
  EXPECT_EQ(OpenText(kConfig), 1);  // no slot was taken
}

TEST_F(XmlDocuments, UnreadableBlocksTakeNoSlot) {
  std::remove("bad.dpf");
  ASSERT_TRUE(tsx::test::AddRawBlock("bad.dpf", "broken.xml", "FILE", "<config><video></config>"));
  // The block other.xml exists, but as TEXT rather than FILE, so it is reported as not found, the
  // same as a block that is missing.
  ASSERT_TRUE(tsx::test::AddRawBlock("bad.dpf", "other.xml", "TEXT", kConfig));

  EXPECT_EQ(Tessarix.XMLOpen("bad.dpf", "broken.xml"), 0);
  EXPECT_TRUE(LogContains(" \xB7 [Tessarix.XMLOpen('bad.dpf','broken.xml')] Error: Error reading end tag.\n"));
  for (const char* name : {"missing.xml", "other.xml"}) {
    EXPECT_EQ(Tessarix.XMLOpen("bad.dpf", name), 0) << name;
    EXPECT_TRUE(LogContains(std::string(" \xB7 [Tessarix.XMLOpen('bad.dpf','") + name +
                            "')] Error: block not found in the given DPF.\n"));
  }
  // Opening from a package that does not exist fails without creating the package file.
  EXPECT_EQ(Tessarix.XMLOpen("nowhere.dpf", "broken.xml"), 0);
  EXPECT_FALSE(tsx::platform::FileExists("nowhere.dpf"));
  EXPECT_EQ(Tessarix.XMLOpen("bad.dpf", nullptr), 0);
  EXPECT_EQ(Tessarix.XMLOpen(nullptr, "broken.xml"), 0);
  EXPECT_EQ(OpenText(kConfig), 1);  // no slot was taken
}

// `count` copies of the text.
std::string Repeated(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

// Nesting is limited to 2000 elements. Every case is opened both from a file and from a package
// block, and both must agree on whether it opens.
TEST_F(XmlDocuments, DocumentsNestedTooDeeplyAreRefusedFromFilesAndBlocks) {
  constexpr int kLimit = 2000;
  constexpr int kStackBreaker = 40000;  // deep enough to run the parser out of stack
  const std::string utf8 = "<?xml version=\"1.0\"?>";
  const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
  struct Case {
    const char* what;
    std::string text;
    bool opens;
  };
  // End tags hidden inside attribute values, comments, CDATA or other nodes must not count as
  // closing tags, so these documents still nest past the limit. The same bytes nest deeply when
  // read as UTF-8 but stay flat when declared Latin-1, so the depth check has to follow the
  // declared encoding. The wide, flat case has 40000 elements at depth 2 and opens, which shows
  // the limit applies to depth, not to element count.
  const Case cases[] = {
      {"at the limit", Repeated("<a>", kLimit) + Repeated("</a>", kLimit), true},
      {"one deeper", Repeated("<a>", kLimit + 1) + Repeated("</a>", kLimit + 1), false},
      {"never closed", Repeated("<a>", kStackBreaker), false},
      {"with attributes", Repeated("<a x='1' y=\"/>\">", kStackBreaker), false},
      {"end tags in comments", Repeated("<a><!--</a>-->", kStackBreaker), false},
      {"end tags in CDATA", Repeated("<a><![CDATA[</a>]]>", kStackBreaker), false},
      {"end tags in other nodes", Repeated("<a><!x </a>>", kStackBreaker), false},
      {"end tags inside UTF-8 characters", utf8 + Repeated("<a>\xE0</a>", kStackBreaker), false},
      {"Latin-1 bytes before end tags", latin1 + "<r>" + Repeated("<a>\xE0</a>", kStackBreaker) + "</r>", true},
      {"wide and flat", "<r>" + Repeated("<a><b/></a>", kStackBreaker) + "</r>", true},
  };
  std::remove("deep.dpf");
  for (const Case& c : cases) {
    WriteFile("deep.xml", c.text);
    const int fromFile = Tessarix.XMLOpen("deep.xml");
    EXPECT_EQ(fromFile > 0, c.opens) << c.what;
    Tessarix.XMLClose(fromFile);
    DPF_BlockData record = tsx::test::dpf::Named("deep.xml", "FILE");
    // The package is created on the first pass and reopened after that. The previous case's block
    // is deleted before the new one is added, so the block open reads this case's text.
    const int package = tsx::platform::FileExists("deep.dpf") ? IStuffDPF->Open("deep.dpf") : IStuffDPF->Create("deep.dpf");
    IStuffDPF->Delete(package, &record);
    IStuffDPF->Close(package);
    ASSERT_TRUE(tsx::test::AddRawBlock("deep.dpf", "deep.xml", "FILE", c.text));
    const int fromBlock = Tessarix.XMLOpen("deep.dpf", "deep.xml");
    EXPECT_EQ(fromBlock > 0, c.opens) << c.what;
    Tessarix.XMLClose(fromBlock);
  }
  // The refusal is logged for both sources, with the limit of 2000 in the message.
  EXPECT_TRUE(LogContains(" \xB7 [Tessarix.XMLOpen('deep.xml')] Error: the document is nested deeper than 2000 elements\n"));
  EXPECT_TRUE(LogContains(
      " \xB7 [Tessarix.XMLOpen('deep.dpf','deep.xml')] Error: the document is nested deeper than 2000 elements\n"));
}

TEST_F(XmlDocuments, ABlockHoldsTheBytesAFileSaveWrites) {
  std::remove("same.dpf");
  // Each document is saved to a file and into a package, and the two outputs are compared byte for
  // byte; this includes mixed content with text after child elements.
  for (const char* text : {kConfig, "<mixed><a />tail</mixed>", "<p>one<b>two</b>three<i/>four</p>"}) {
    const int handle = OpenText(text);
    ASSERT_EQ(Tessarix.XMLSave(handle, "same.xml"), 1);
    ASSERT_TRUE(Tessarix.XMLSave(handle, "same.dpf", "same.xml"));
    EXPECT_EQ(FileBlock("same.dpf", "same.xml"), ReadFile("same.xml")) << text;
    Tessarix.XMLClose(handle);
  }
}

TEST_F(XmlDocuments, BlockBytesAreReadAsTheyStandAndNoFurther) {
  // A compressed block loads into a buffer of exactly its size: the text ends at the
  // block's last byte, without a terminator after it.
  std::remove("bytes.dpf");
  ASSERT_TRUE(tsx::test::AddRawBlock("bytes.dpf", "exact.xml", "FILE", "<a>x</a>"));
  // This document lacks its final '>', and it must fail to parse, which shows the reader stops at
  // the block's last byte.
  ASSERT_TRUE(tsx::test::AddRawBlock("bytes.dpf", "cut.xml", "FILE", "<a>x</a"));

  const int exact = Tessarix.XMLOpen("bytes.dpf", "exact.xml");
  ASSERT_GT(exact, 0);
  ASSERT_EQ(Tessarix.XMLNodeFirst(exact), 1);
  EXPECT_STREQ(Tessarix.XMLTextGet(exact), "x");

  EXPECT_EQ(Tessarix.XMLOpen("bytes.dpf", "cut.xml"), 0);
  EXPECT_TRUE(LogContains(" \xB7 [Tessarix.XMLOpen('bytes.dpf','cut.xml')] Error: "));
}

TEST_F(XmlDocuments, LineEndsReadTheSameFromAFileAndFromABlock) {
  // The CR LF pair and the lone CR, in both the attribute and the CDATA, must read as plain "\n"
  // whether the document comes from a file or from a block.
  const std::string windows = "<a v=\"x\r\ny\rz\"><![CDATA[one\r\ntwo]]></a>\r\n";
  std::remove("lines.dpf");
  ASSERT_TRUE(tsx::test::AddRawBlock("lines.dpf", "lines.xml", "FILE", windows));
  // The handles are evaluated in order, so the file opens as handle 1 and the block as handle 2.
  for (const int handle : {OpenText(windows, "lines.xml"), Tessarix.XMLOpen("lines.dpf", "lines.xml")}) {
    ASSERT_EQ(Tessarix.XMLNodeFirst(handle), 1) << handle;
    const char* value = nullptr;
    ASSERT_EQ(Tessarix.XMLAttributeGet(handle, "v", &value), 1);
    EXPECT_STREQ(value, "x\ny\nz") << handle;
    EXPECT_STREQ(Tessarix.XMLTextGet(handle), "one\ntwo") << handle;
  }
}

TEST_F(XmlDocuments, ConfigurationRoundTripsThroughAFileAndAPackage) {
  const int original = OpenText(kConfig);
  ASSERT_EQ(Tessarix.XMLNodePointTo(original, 2, "config", "video"), 1);
  ASSERT_EQ(Tessarix.XMLAttributeSet(original, "width", 1024), 1);
  ASSERT_EQ(Tessarix.XMLAttributeSet(original, "gamma", 0.75), 1);
  ASSERT_EQ(Tessarix.XMLTextSet(original, "best"), 1);

  std::remove("config.dpf");
  ASSERT_EQ(Tessarix.XMLSave(original, "saved.xml"), 1);
  // The package was removed before this, so the save creates it. Its block must hold exactly the
  // bytes of the file save.
  ASSERT_TRUE(Tessarix.XMLSave(original, "config.dpf", "config.xml"));  // creates the package
  EXPECT_EQ(FileBlock("config.dpf", "config.xml"), ReadFile("saved.xml"));

  // Both copies must give back the changed video values and also an untouched value deeper in the
  // tree.
  for (const int copy : {Tessarix.XMLOpen("saved.xml"), Tessarix.XMLOpen("config.dpf", "config.xml")}) {
    ASSERT_GT(copy, 0);
    ASSERT_EQ(Tessarix.XMLNodePointTo(copy, 2, "config", "video"), 1);
    int width = 0;
    double gamma = 0;
    ASSERT_EQ(Tessarix.XMLAttributeGet(copy, "width", &width), 1);
    ASSERT_EQ(Tessarix.XMLAttributeGet(copy, "gamma", &gamma), 1);
    EXPECT_EQ(width, 1024);
    EXPECT_DOUBLE_EQ(gamma, 0.75);
    EXPECT_STREQ(Tessarix.XMLTextGet(copy), "best");
    ASSERT_EQ(Tessarix.XMLNodePointTo(copy, 3, "config", "audio", "music"), 1);
    ASSERT_EQ(Tessarix.XMLAttributeGet(copy, "volume", &width), 1);
    EXPECT_EQ(width, 96);
  }
}

TEST_F(XmlDocuments, SavingIntoAPackageReplacesTheBlockOfThatName) {
  std::remove("replace.dpf");
  ASSERT_TRUE(tsx::test::AddRawBlock("replace.dpf", "config.xml", "FILE", "<old />"));
  // A TEXT block with the same name and an unrelated IMG block are set up to show that the save
  // replaces only the FILE block named config.xml.
  ASSERT_TRUE(tsx::test::AddRawBlock("replace.dpf", "config.xml", "TEXT", "kept"));
  ASSERT_TRUE(tsx::test::AddRawBlock("replace.dpf", "tiles", "IMG", "other block"));
  const int handle = OpenText(kConfig);
  ASSERT_TRUE(Tessarix.XMLSave(handle, "replace.dpf", "config.xml"));
  ASSERT_EQ(Tessarix.XMLNodeFirst(handle), 1);
  ASSERT_EQ(Tessarix.XMLNodeRename(handle, "second"), 1);
  // Saving a second time replaces the block again rather than adding another, which the block
  // count below confirms.
  ASSERT_TRUE(Tessarix.XMLSave(handle, "replace.dpf", "config.xml"));

  const int package = IStuffDPF->Open("replace.dpf");
  ASSERT_GT(package, 0);
  // Replaced blocks are marked as deleted, so the live count is the total minus the deleted ones;
  // 3 means one FILE, one TEXT and one IMG block.
  EXPECT_EQ(IStuffDPF->GetNumBlock(package) - IStuffDPF->GetNumDelBlock(package), 3);
  EXPECT_EQ(tsx::test::dpf::LoadBlockBytes(package, "TEXT", "config.xml"), "kept");
  EXPECT_EQ(tsx::test::dpf::LoadBlockBytes(package, "IMG", "tiles"), "other block");
  IStuffDPF->Close(package);
  const int reread = Tessarix.XMLOpen("replace.dpf", "config.xml");
  ASSERT_EQ(Tessarix.XMLNodeFirst(reread), 1);
  EXPECT_STREQ(Tessarix.XMLNodeGetName(reread), "second");

  // The copy the replacement worked on is gone.
  EXPECT_FALSE(tsx::platform::FileExists("replace.dpf.xmlsave"));
}

TEST_F(XmlDocuments, AHandleTheGameHoldsOnThePackageSeesTheSavedBlock) {
  std::remove("held.dpf");
  ASSERT_TRUE(tsx::test::AddRawBlock("held.dpf", "config.xml", "FILE", "<old />"));
  const int held = IStuffDPF->Open("held.dpf");
  ASSERT_GT(held, 0);
  const int document = OpenText("<new />");
  ASSERT_TRUE(Tessarix.XMLSave(document, "held.dpf", "config.xml"));
  // The game's handle, opened before the save, reads the new block straight away; the saved bytes
  // end with the newline the writer adds.
  EXPECT_EQ(tsx::test::dpf::LoadBlockBytes(held, "FILE", "config.xml"), "<new />\n");

  // What the game adds through its handle afterwards lands in the package too.
  std::string later = "added later";
  DPF_BlockData record = tsx::test::dpf::Block("later", "DAT", 1, later);
  ASSERT_GT(IStuffDPF->AddData(held, &record), 0);
  IStuffDPF->Close(held);
  // Adding data through the held handle and closing it afterwards does not restore the old block.
  EXPECT_EQ(FileBlock("held.dpf", "config.xml"), "<new />\n");
  const int reopened = IStuffDPF->Open("held.dpf");
  EXPECT_EQ(tsx::test::dpf::LoadBlockBytes(reopened, "DAT", "later"), "added later");
  IStuffDPF->Close(reopened);
}

TEST_F(XmlDocuments, AFailedSaveIntoAPackageKeepsTheOldBlock) {
  std::remove("full.dpf");
  // Filler the log file stays well below, so the log can still be written while the
  // package cannot grow.
  std::string filler(64 * 1024, '\0');
  // The filler bytes vary with their index, and 64 KiB of them stays well below the room the log
  // needs.
  for (std::size_t i = 0; i < filler.size(); ++i) filler[i] = static_cast<char>((i * 2654435761u) >> 13);
  ASSERT_TRUE(tsx::test::AddRawBlock("full.dpf", "filler", "DAT", filler));
  ASSERT_TRUE(tsx::test::AddRawBlock("full.dpf", "config.xml", "FILE", "<old />"));
  const std::string before = ReadFile("full.dpf");
  const int handle = OpenText(kConfig);
  const int held = IStuffDPF->Open("full.dpf");  // the game's own handle on the package
  {
    // Files are capped at the package's current size, so the save cannot grow it and must fail.
    tsx::test::ScopedFileSizeLimit limit(before.size());
    EXPECT_FALSE(Tessarix.XMLSave(handle, "full.dpf", "config.xml"));
  }
  // The handle held across the failed save still reads the old block.
  EXPECT_EQ(tsx::test::dpf::LoadBlockBytes(held, "FILE", "config.xml"), "<old />");
  IStuffDPF->Close(held);
  EXPECT_TRUE(LogContains(" [Tessarix.XMLSave(" + std::to_string(handle - 1) +
                          ",\xB4" "full.dpf\xB4,\xB4" "config.xml\xB4)] Error while trying to save the XML.\n"));
  // The package bytes are unchanged and no temporary .xmlsave copy remains.
  EXPECT_EQ(ReadFile("full.dpf"), before);
  EXPECT_EQ(FileBlock("full.dpf", "config.xml"), "<old />");
  EXPECT_FALSE(tsx::platform::FileExists("full.dpf.xmlsave"));

  // A name the package cannot hold is refused the same way.
  EXPECT_FALSE(Tessarix.XMLSave(handle, "full.dpf", "a-name-longer-than-thirty-one-chars.xml"));
  EXPECT_EQ(FileBlock("full.dpf", "config.xml"), "<old />");

  // A file that is not a package is left as it is.
  WriteFile("notes.dpf", "not a package");
  // A file that is not a valid package fails the save and keeps its contents.
  EXPECT_FALSE(Tessarix.XMLSave(handle, "notes.dpf", "config.xml"));
  EXPECT_EQ(ReadFile("notes.dpf"), "not a package");
}

TEST_F(XmlDocuments, AFileSaveThatFailsReportsIt) {
  const int handle = OpenText(kConfig);
  // The logged error carries the system's text for a missing folder.
  EXPECT_EQ(Tessarix.XMLSave(handle, "no/such/folder/config.xml"), 0);
  EXPECT_TRUE(LogContains(" \xB7 [Tessarix.XMLSave(" + std::to_string(handle - 1) +
                          ",'no/such/folder/config.xml')] Error: No such file or directory\n"));
  {
    // A 16-byte cap makes the write fail partway through, so the save returns 0.
    tsx::test::ScopedFileSizeLimit limit(16);
    EXPECT_EQ(Tessarix.XMLSave(handle, "cut.xml"), 0);
  }
  // With the cap lifted, a save writes the whole document again.
  EXPECT_EQ(Tessarix.XMLSave(handle, "whole.xml"), 1);
  EXPECT_EQ(ReadFile("whole.xml"), kConfig);
}

TEST_F(XmlDocuments, ConfigurationFilesAreAcceptedAndLeftAlone) {
  // Both calls return 1, but neither creates the file.
  EXPECT_EQ(Tessarix.LoadConfig("settings.cfg"), 1);
  EXPECT_EQ(Tessarix.SaveConfig("settings.cfg"), 1);
  EXPECT_FALSE(tsx::platform::FileExists("settings.cfg"));
}
