// Buttons, data side: IDs, layers and masters, creation from definitions and its refusals,
// clones sharing images, removal, definitions stored in and read from packages, geometry,
// image settings and the Info listing.

#include <cstdio>
#include <string>

#include "button_images.h"
#include "dpf_files.h"
#include "package_blocks.h"
#include "surfaces.h"
#include "tsx_test.h"

namespace {

using tsx::test::Definition;
using tsx::test::EngineTest;
using tsx::test::ImageSizes;
using tsx::test::LogContains;
using tsx::test::LogText;
using tsx::test::PixelAt;
using tsx::test::SaveButtonImages;
using tsx::test::ScreenColor;

// Exercises the button interface only through its public calls, against a package file that SetUp
// rebuilds before every test. The tests cover ids and layers, master templates and their clones,
// the refusals of Create, the Save, LoadHeader, Load and Delete calls on stored definitions, the
// active rectangle of each type, colour key and alpha on shared images, and the Info and Quit
// reports. Each test checks return values, exact log lines found through LogContains or LogText,
// the engine's tile count iNTiles and screen pixels. Log checks rebuild the whole message,
// including the definition's address printed with %x, so any change to a message's wording or
// format must be copied here.
constexpr char kPackage[] = "buttons.dpf";

class Buttons : public EngineTest {
 protected:
  // std::remove deletes the package left by an earlier test, so no stored definition or image
  // survives into this one. A failed write of either image set aborts the test before its body
  // runs.
  void SetUp() override {
    EngineTest::SetUp();
    std::remove(kPackage);
    // "play" uses the default sizes. The pixel and Info tests show this gives a 60x20 image, and
    // Create refuses it as a complex button, so it has no selected image. "fancy" is created as a
    // complex button further down, so its set does include that image.
    ASSERT_TRUE(SaveButtonImages(kPackage, "play"));
    ASSERT_TRUE(SaveButtonImages(kPackage, "fancy", ImageSizes{80, 30, 0, 0, true}));
  }

  // With master 0 this returns a layer id, or -1 on refusal. With a nonzero master the tests get
  // back a master index that counts from 0.
  int CreatePlay(Uint8 type = BTYPE_NORMAL, unsigned char master = 0, int x = 0, int y = 0) {
    IButtonNew def = Definition(type, x, y);
    return IButton->Create(&def, "play", master, kPackage);
  }

  // Redraws every visible button now.
  void DrawButtons() {
    IButton->ForceDraw();
    IButton->Draw();
  }
};

// The message a Create failure logs for the "play" definition `def`.
std::string CreateMessage(const IButtonNew* def, const char* name, const char* tail) {
  // The address is cast to unsigned to match the %x in the engine's own message, and the master
  // argument is fixed at 0. A message longer than 255 characters would be cut short by snprintf
  // and would then no longer match.
  char text[256];
  std::snprintf(text, sizeof text, " \xB7 [IButton->Create(0x%x,'%s',0,'%s')] Error: %s",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(def)), name, kPackage, tail);
  return text;
}

}  // namespace

// The expected ids show the numbering: layer * 100 + slot, with slots 1 to 32. Layer 0 gives 1 and
// 2, and layer 2 gives 201 to 232. The 33rd button in layer 2 is refused, and GetNum counts across
// every layer: 2 + 32 = 34.
TEST_F(Buttons, IdsFollowLayerAndSlotAndALayerHoldsThirtyTwo) {
  EXPECT_EQ(CreatePlay(), 1);
  EXPECT_EQ(CreatePlay(), 2);
  IButton->SetLayer(2);
  EXPECT_EQ(CreatePlay(), 201);
  for (int slot = 2; slot <= 32; ++slot) ASSERT_EQ(CreatePlay(), 200 + slot);
  IButtonNew def = Definition(BTYPE_NORMAL);
  EXPECT_EQ(IButton->Create(&def, "play", 0, kPackage), -1);
  EXPECT_TRUE(LogContains(CreateMessage(&def, "play", "we already have 32 buttons in layer(2).\n")));
  EXPECT_EQ(IButton->GetNum(), 34);

  // Removing 205 frees slot 5 of layer 2, and the next Create takes the lowest free slot again.
  IButton->Remove(205);
  EXPECT_EQ(CreatePlay(), 205) << "a freed slot is the first free one again";
  // RemoveAll clears only the current layer. It logs the 32 buttons of layer 2, so layer 0 needs
  // its own SetLayer and RemoveAll before the count reaches 0.
  IButton->RemoveAll();
  EXPECT_TRUE(LogContains(" \xB7 [IButton->Remove()] Info: 32 buttons of layer 2 were deleted.\n"));
  IButton->SetLayer(0);
  IButton->RemoveAll();
  EXPECT_EQ(IButton->GetNum(), 0);
  EXPECT_EQ(Tessarix.iNTiles, 0) << "removed buttons delete their images";
}

TEST_F(Buttons, CreateRefusesBadDefinitionsAndKeepsTheSlotFree) {
  struct Case {
    Uint8 type;
    Uint32 color;
    const char* name;
    const char* package;
    const char* message;
  } const cases[] = {
      {3, 0, "play", kPackage, "wrong parameters.\n"},
      {BTYPE_NORMAL, 0xFFFFFFFFu, "play", kPackage, "wrong parameters.\n"},
      {BTYPE_NORMAL, 0, "abcdefghijklmnopqrstuvwxy", kPackage, "button name too long, limit on 25 characters.\n"},
      {BTYPE_NORMAL, 0, "stop", kPackage, "we could not find valid tiles for this kind of button.\n"},
      {BTYPE_COMPLEX, 0, "play", kPackage, "we could not find valid tiles for this kind of button.\n"},
      {BTYPE_NORMAL, 0, "play", "missing.dpf", "we could not find valid tiles for this kind of button.\n"},
  };
  // The cases in order are: type 3 is no button type, and colour 0xFFFFFFFF is refused. A
  // 25-character name is too long. "stop" has no images. A complex "play" lacks the selected
  // image. The last case names a package that doesn't exist. After each refusal, iNTiles at 0
  // shows that no partly loaded image stays behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    IButtonNew def = Definition(c.type);
    def.color_select = c.color;
    char text[256];
    // This is the same message CreateMessage builds, but it uses the case's own name and package.
    std::snprintf(text, sizeof text, " \xB7 [IButton->Create(0x%x,'%s',0,'%s')] Error: %s",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(&def)), c.name, c.package, c.message);
    EXPECT_EQ(IButton->Create(&def, c.name, 0, c.package), -1);
    EXPECT_TRUE(LogContains(text));
    EXPECT_EQ(Tessarix.iNTiles, 0);
  }
  // A null definition, name or package each returns -1. The test only checks the return value, not
  // the log.
  EXPECT_EQ(IButton->Create(nullptr, "play", 0, kPackage), -1);
  IButtonNew def = Definition(BTYPE_NORMAL);
  EXPECT_EQ(IButton->Create(&def, nullptr, 0, kPackage), -1);
  EXPECT_EQ(IButton->Create(&def, "play", 0, nullptr), -1);
  // No refused call took a slot.
  EXPECT_EQ(IButton->GetNum(), 0);

  // 24 characters are accepted; a complex button with all four images is.
  ASSERT_TRUE(SaveButtonImages(kPackage, "abcdefghijklmnopqrstuvwx"));
  // A 24-character name is accepted and gets slot 1 of layer 0, since every earlier call was
  // refused.
  EXPECT_EQ(IButton->Create(&def, "abcdefghijklmnopqrstuvwx", 0, kPackage), 1);
  def.type = BTYPE_COMPLEX;
  EXPECT_EQ(IButton->Create(&def, "fancy", 0, kPackage), 2);
  // 7 = 3 images for the normal button (normal, press, off) + 4 for the complex one, which adds
  // the selected image.
  EXPECT_EQ(Tessarix.iNTiles, 7);
  char added[160];
  // A success is logged under the name Add, not Create.
  std::snprintf(added, sizeof added, " \xB7 [IButton->Add(0x%x,'fancy',0,'%s')] Info: added new button(2).\n",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(&def)), kPackage);
  EXPECT_TRUE(LogContains(added));
}

// Passing 1 as master turns Create into making a template. Its result is the master index (0, then
// 1), and GetNum doesn't count it.
TEST_F(Buttons, MastersAreTemplatesWhoseClonesShareTheirImages) {
  EXPECT_EQ(CreatePlay(BTYPE_NORMAL, 1, 10, 10), 0);
  EXPECT_EQ(CreatePlay(BTYPE_NORMAL, 1), 1);
  EXPECT_EQ(IButton->GetNum(), 0) << "masters are not in the layers";
  // Clone takes a master index and places a new work button in the current layer, so the first
  // clone gets id 1.
  const int first = IButton->Clone(0);
  EXPECT_EQ(first, 1);
  EXPECT_TRUE(LogContains(" \xB7 [IButton->Clone(0)] Info: added new clone button(0).\n"));
  const int second = IButton->Clone(0);
  EXPECT_EQ(second, 2);
  // Both clones return the same surface pointer, because they draw with their master's images.
  EXPECT_EQ(IButton->GetSurface(first, 1), IButton->GetSurface(second, 1));
  // Master 7 was never made, and -1 and 100 are outside the range of master indices 0 to 99, so
  // all three calls fail.
  EXPECT_EQ(IButton->Clone(7), -1);
  EXPECT_TRUE(LogContains(" \xB7 [IButton->Clone(7)] Error: master button not found\n"));
  EXPECT_EQ(IButton->Clone(-1), -1);
  EXPECT_EQ(IButton->Clone(100), -1);

  // Removing a clone leaves the master's images to the other clone.
  IButton->Remove(first);
  // The second clone is drawn at (300, 200), and a pixel inside its 60x20 image still shows the
  // normal colour. This proves that removing the first clone freed no shared image.
  IButton->SetPosition(second, 300, 200);
  DrawButtons();
  EXPECT_EQ(PixelAt(Tessarix.screen, 310, 210), ScreenColor(tsx::test::kNormalColor));
  EXPECT_EQ(IButton->GetNum(), 1);

  // Layer 0 already holds the second clone, so 31 more clones of master 1 fill its 32 slots. The
  // next clone is refused with a warning, not an error.
  for (int slot = 1; slot < 32; ++slot) ASSERT_GT(IButton->Clone(1), 0);
  EXPECT_EQ(IButton->Clone(1), -1);
  EXPECT_TRUE(LogContains(" \xB7 [IButton->Clone(1)] Warning: we already have 32 buttons in layer(0).\n"));

  // Masters 0 and 1 already exist, so indices 2 to 99 fill the limit of 100, and the 101st Create
  // as a master is refused.
  for (int master = 2; master < 100; ++master) ASSERT_EQ(CreatePlay(BTYPE_NORMAL, 1), master);
  IButtonNew def = Definition(BTYPE_NORMAL);
  EXPECT_EQ(IButton->Create(&def, "play", 1, kPackage), -1);
  char full[160];
  std::snprintf(full, sizeof full,
                " \xB7 [IButton->Create(0x%x,'play',1,'%s')] Error: we already have 100 master buttons.\n",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(&def)), kPackage);
  EXPECT_TRUE(LogContains(full));
  IButton->RemoveAll();
}

// Info(0) returns 3 here, counting the master, the work button and the clone. Quit then reports
// those same three, frees the master, and ends with iNTiles at 0 and no warning about leftover
// tiles.
TEST_F(Buttons, QuitReportsLeftButtonsAndFreesEveryImage) {
  CreatePlay(BTYPE_NORMAL, 1);
  IButton->Clone(0);
  CreatePlay(BTYPE_NORMAL);
  EXPECT_EQ(IButton->Info(0), 3);
  Tessarix.Quit();
  const std::string log = LogText();
  EXPECT_NE(log.find(" \xB7 [IButton] Warning! your application has left 3 buttons without deleting.\n"),
            std::string::npos);
  EXPECT_NE(log.find("Master: 1 - Work: 1 - Clone: 1 - Current layer: 0.\n"), std::string::npos);
  EXPECT_NE(log.find(" \xB7 [IButton->FreeMaster(-1)] Info: master button deleted.\n"), std::string::npos);
  EXPECT_NE(log.find(" \xB7 [IButton] Interfaz deleted.\n"), std::string::npos);
  EXPECT_EQ(Tessarix.iNTiles, 0);
  EXPECT_EQ(log.find("tiles without deleting"), std::string::npos);
}

// The result codes seen here are: 1 for stored; 2, 3 or 4 for a missing "_n", "_p" or "_o" image;
// 5 for a missing "_s" on a complex button; 6 for a bad key; 7 for a bad range or value; and 0 for
// a bad type, a bad name, a name already stored, a missing package or a null definition. "stop"
// lacks both "_n" and "_p" yet returns 3, so "_p" is checked before "_n".
TEST_F(Buttons, SaveChecksTheDefinitionAgainstThePackageInOrder) {
  ASSERT_TRUE(SaveButtonImages(kPackage, "only_n_p"));
  struct Case {
    const char* name;
    Uint8 type;
    Uint16 key;
    Sint16 range;
    int value;
    unsigned char result;
  } const cases[] = {
      {"stop", BTYPE_NORMAL, 0, 0, 0, 3},          // no "_p" (and no "_n" either)
      {"play", BTYPE_COMPLEX, 0, 0, 0, 5},         // no "_s"
      {"play", BTYPE_NORMAL, 400, 0, 0, 6},        // key beyond the key table
      {"play", BTYPE_SLIDER, 0, 300, 0, 7},        // range above 255
      {"play", BTYPE_PROGRESS, 0, 10, 11, 7},      // value above range
      {"play", BTYPE_SLIDER, 0, 10, -1, 7},        // negative value
      {"play", 3, 0, 0, 0, 0},                     // not a type
      {"abcdefghijklmnopqrstuvwxy", BTYPE_NORMAL, 0, 0, 0, 0},
      {"play", BTYPE_CHECK, 321, 300, -5, 1},      // range and value mean nothing to a check button
      {"play", BTYPE_NORMAL, 0, 0, 0, 0},          // already stored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IButtonNew def = Definition(c.type);
    def.key = c.key;
    def.range = c.range;
    def.cvalue = c.value;
    EXPECT_EQ(IButton->Save(kPackage, c.name, &def), c.result);
  }
  // A missing "_n" or "_o" alone.
  const int handle = IStuffDPF->Open(kPackage);
  DPF_BlockData normal = tsx::test::dpf::Named("fancy_n", "TILB");
  ASSERT_EQ(IStuffDPF->Delete(handle, &normal), 1);
  DPF_BlockData off = tsx::test::dpf::Named("only_n_p_o", "TILB");
  ASSERT_EQ(IStuffDPF->Delete(handle, &off), 1);
  IStuffDPF->Close(handle);
  IButtonNew def = Definition(BTYPE_NORMAL);
  EXPECT_EQ(IButton->Save(kPackage, "fancy", &def), 2);
  EXPECT_EQ(IButton->Save(kPackage, "only_n_p", &def), 4);
  EXPECT_EQ(IButton->Save("missing.dpf", "play", &def), 0);
  EXPECT_EQ(IButton->Save(kPackage, "play", nullptr), 0);
}

TEST_F(Buttons, StoredDefinitionHasTheTwentyFourByteLayout) {
  // The explicit length 24 in the expected string below is needed because that string holds zero
  // bytes, and a plain char-pointer constructor would stop at the first one.
  IButtonNew def = Definition(BTYPE_SLIDER, 0x1234, 0x0102);
  def.ButtonFunc = [] {};
  def.key = SDLK_RETURN;
  def.color_select = 0x00A0B0C0;
  def.range = 200;
  def.cvalue = 150;
  def.bVisible = 1;
  def.bClon = 0;
  ASSERT_EQ(IButton->Save(kPackage, "play", &def), 1);

  const int handle = IStuffDPF->Open(kPackage);
  const std::string bytes = tsx::test::dpf::LoadBlockBytes(handle, "BUT", "play");
  IStuffDPF->Close(handle);
  const std::string expected("\0\0\0\0" "\x0D\0" "\x08\0" "\xC0\xB0\xA0\0" "\x34\x12" "\x02\x01" "\xC8\0" "\x01\0"
                             "\x96\0\0\0",
                             24);
  EXPECT_EQ(bytes, expected);

  // ButtonFunc is set before reading to show that LoadHeader clears it to null. A function pointer
  // doesn't survive storage, while every other field reads back as it was saved.
  IButtonNew read{};
  read.ButtonFunc = [] {};
  ASSERT_EQ(IButton->LoadHeader(kPackage, "play", &read), 1);
  EXPECT_EQ(read.ButtonFunc, nullptr);
  EXPECT_EQ(read.key, def.key);
  EXPECT_EQ(read.type, def.type);
  EXPECT_EQ(read.color_select, def.color_select);
  EXPECT_EQ(read.posx, def.posx);
  EXPECT_EQ(read.posy, def.posy);
  EXPECT_EQ(read.range, def.range);
  EXPECT_EQ(read.cvalue, def.cvalue);
  EXPECT_EQ(read.bVisible, 1);
  EXPECT_EQ(read.bClon, 0);
  // "fancy" has images but no stored definition, so LoadHeader returns 0.
  EXPECT_EQ(IButton->LoadHeader(kPackage, "fancy", &read), 0);
  EXPECT_EQ(IButton->LoadHeader("missing.dpf", "play", &read), 0);
}

// The definition is saved at (100, 50), and Load creates the button there. The 60x20 image covers
// x 100 to 159 and y 50 to 69, so (159, 69) is its last pixel and (160, 70) stays black.
TEST_F(Buttons, LoadCreatesTheStoredButtonAtItsPlace) {
  IButtonNew def = Definition(BTYPE_NORMAL, 100, 50);
  ASSERT_EQ(IButton->Save(kPackage, "play", &def), 1);
  const int id = IButton->Load(kPackage, "play", 0);
  ASSERT_EQ(id, 1);
  const std::string loaded = std::string(" \xB7 [IButton->Load('play','") + kPackage + "',0)] Info: added new button(1).\n";
  EXPECT_TRUE(LogContains(loaded));
  DrawButtons();
  EXPECT_EQ(PixelAt(Tessarix.screen, 100, 50), ScreenColor(tsx::test::kNormalColor));
  EXPECT_EQ(PixelAt(Tessarix.screen, 159, 69), ScreenColor(tsx::test::kNormalColor));
  EXPECT_EQ(PixelAt(Tessarix.screen, 160, 70), 0u);
  // Loading the same definition as a master returns master index 0.
  EXPECT_EQ(IButton->Load(kPackage, "play", 1), 0) << "the same definition as a master";
}

TEST_F(Buttons, DamagedOrMissingDefinitionsFailWithTheirMessage) {
  const std::string head = std::string(" \xB7 [IButton->Load('");
  IButtonNew def = Definition(BTYPE_NORMAL);
  // A stored definition is exactly 24 bytes, and byte 6 is where the layout test finds the type.
  // "cut" is one byte short, "long" one byte over, "lonely" a valid block with no images, and
  // "badtype" a block filled with the non-type 3.
  std::string stored(24, '\0');
  stored[6] = BTYPE_NORMAL;
  ASSERT_TRUE(tsx::test::AddRawBlock(kPackage, "cut", "BUT", stored.substr(0, 23)));
  ASSERT_TRUE(tsx::test::AddRawBlock(kPackage, "long", "BUT", stored + "x"));
  ASSERT_TRUE(tsx::test::AddRawBlock(kPackage, "lonely", "BUT", stored));
  ASSERT_TRUE(tsx::test::AddRawBlock(kPackage, "badtype", "BUT", std::string(24, '\x03')));
  struct Case {
    const char* package;
    const char* name;
    const char* message;
    // Only a block of exactly 24 bytes makes LoadHeader return 1. "lonely" and "badtype" still
    // fail in Load, which logs that a button(-1) was added.
    unsigned char headerRead;  // LoadHeader reads a whole definition
  } const cases[] = {
      {"missing.dpf", "play", "',0)] Error: DPF not found.\n", 0},
      {kPackage, "stop", "',0)] Error: button not found.\n", 0},
      {kPackage, "abcdefghijklmnopqrstuvwxyz0123456789", "',0)] Error: button not found.\n", 0},
      {kPackage, "cut", "',0)] Error: load 'BUT' block of DPF failed!.\n", 0},
      {kPackage, "long", "',0)] Error: load 'BUT' block of DPF failed!.\n", 0},
      {kPackage, "lonely", "',0)] Info: added new button(-1).\n", 1},  // its images are missing
      {kPackage, "badtype", "',0)] Info: added new button(-1).\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IButton->Load(c.package, c.name, 0), -1);
    EXPECT_TRUE(LogContains(head + c.name + "','" + c.package + c.message));
    EXPECT_EQ(IButton->LoadHeader(c.package, c.name, &def), c.headerRead);
  }
  EXPECT_EQ(IButton->Load(nullptr, "play", 0), -1);
  EXPECT_EQ(IButton->GetNum(), 0);
  EXPECT_EQ(Tessarix.iNTiles, 0);
}

// Deleting "fancy" removes its stored definition and all four of its image blocks, and leaves
// "play_n" in place. A second Delete returns 0. "play" has images but was never saved as a
// definition, so Delete leaves it alone and returns 0.
TEST_F(Buttons, DeleteRemovesTheDefinitionAndItsImages) {
  IButtonNew def = Definition(BTYPE_COMPLEX);
  ASSERT_EQ(IButton->Save(kPackage, "fancy", &def), 1);
  EXPECT_EQ(IButton->Delete("fancy", kPackage), 1);
  const int handle = IStuffDPF->Open(kPackage);
  for (const char* name : {"fancy_n", "fancy_p", "fancy_o", "fancy_s"}) {
    DPF_BlockData record = tsx::test::dpf::Named(name, "TILB");
    EXPECT_EQ(IStuffDPF->Search(handle, &record), 0) << name;
  }
  DPF_BlockData play = tsx::test::dpf::Named("play_n", "TILB");
  EXPECT_EQ(IStuffDPF->Search(handle, &play), 1) << "other buttons' images stay";
  IStuffDPF->Close(handle);
  EXPECT_EQ(IButton->Delete("fancy", kPackage), 0);
  EXPECT_EQ(IButton->Delete("play", kPackage), 0) << "images without a definition are left alone";
  EXPECT_EQ(IButton->Delete("play", "missing.dpf"), 0);
}

// In the middle row (y 110) of a 60x20 image at (100, 100), a normal button counts x from 101 to
// 158 as strictly inside 100 < x < 159. Check and input-text buttons use 100 < x < 160. A slider's
// edges move 25 pixels inward, to 125 < x < 135, which gives 126 to 134.
TEST_F(Buttons, ActiveRectangleFollowsTheTypeAndThePosition) {
  // Mouse positions along the row through the middle of a 60 x 20 image at (100, 100):
  // which x are strictly inside the active rectangle.
  struct Case {
    Uint8 type;
    int firstInside, lastInside;
  } const cases[] = {
      {BTYPE_NORMAL, 101, 158},    // x2 = x + W - 1
      {BTYPE_CHECK, 101, 159},     // x2 = x + W, as complex buttons
      {BTYPE_INPUTTEXT, 101, 159},
      {BTYPE_SLIDER, 126, 134},    // 25 pixels in from each end
      {BTYPE_PROGRESS, 101, 158},  // only once moved
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    IButtonNew def = Definition(c.type);
    const int id = IButton->Create(&def, "play", 0, kPackage);
    IButton->SetPosition(id, 100, 100);
    // Each boundary is tested one pixel on each side.
    for (int x : {c.firstInside - 1, c.firstInside, c.lastInside, c.lastInside + 1}) {
      SDL_WarpMouse(static_cast<Uint16>(x), 110);
      // SDL_WarpMouse only moves the pointer. Update is what samples the new position, so
      // WhoIsSelected can report the button under it.
      Tessarix.Update(nullptr);
      const bool inside = x >= c.firstInside && x <= c.lastInside;
      EXPECT_EQ(IButton->WhoIsSelected(), inside ? id : -1) << "x " << x;
    }
    // Removing the button frees slot 1, so the next case's button is created in the same place.
    IButton->Remove(id);
  }
}

TEST_F(Buttons, ColourKeyAndAlphaReachTheMasterAndEveryClone) {
  CreatePlay(BTYPE_NORMAL, 1);
  const int first = IButton->Clone(0);
  const int second = IButton->Clone(0);
  // The key is mapped through the image's own format, because SDL stores a surface's colorkey in
  // that format.
  const Uint32 red = SDL_MapRGB(IButton->GetSurface(first, 2)->format, 200, 40, 40);
  // The key is set through the first clone but checked on the second. Images 1 to 3 are shared, so
  // the change reaches the master and every clone.
  IButton->SetColorKey(first, char(200), char(40), char(40));
  for (int which = 1; which <= 3; ++which) {
    SDL_Surface* image = IButton->GetSurface(second, which);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->flags & SDL_SRCCOLORKEY);
    EXPECT_EQ(image->format->colorkey, red);
  }
  IButton->SetAlpha(second, 128);
  EXPECT_EQ(IButton->GetSurface(first, 1)->format->alpha, 128);
  // A normal button has no image 4 (the selected image), 5 is past the last image, and 55 is no
  // button id. All three give null.
  EXPECT_EQ(IButton->GetSurface(first, 4), nullptr) << "a normal button has no selected image";
  EXPECT_EQ(IButton->GetSurface(first, 5), nullptr);
  EXPECT_EQ(IButton->GetSurface(55, 1), nullptr);
  IButton->SetColorKey(first, 0);
  EXPECT_FALSE(IButton->GetSurface(second, 1)->flags & SDL_SRCCOLORKEY);
}

// Info(1) returns the number of buttons listed. Each 60x20 image at 32 bits is 4800 bytes, shown
// as 4 Kb (4800 / 1024 rounded down). A slider gets normal, press and off images but no select
// image.
TEST_F(Buttons, InfoListsLayersAndButtons) {
  IButtonNew def = Definition(BTYPE_SLIDER, 5, 6);
  def.key = 13;
  def.range = 10;
  def.cvalue = 3;
  IButton->Create(&def, "play", 0, kPackage);
  EXPECT_EQ(IButton->Info(1), 1);
  const std::string log = LogText();
  for (const char* line :
       {"\n \xB7 Button interface information: Master: 0 - Work: 1 - Clone: 0 - Current layer: 0.\n",
        "\n    - Layer 0 visible\n", "\n    - Layer 2 hidden\n", "\n      -> Button ID '1':\n",
        "          + Type: 'Slider' - Visible: 'yes' - Associated key: 13 - Rect color: 0\n",
        "          + State: 'Normal' - Last state: 1 - Position: (5,6) - Range: 10 - Valor: 3\n",
        "          + Normal state button of 4 Kb located at system memory\n",
        "            Size: 60x20 - Color depth: 32bits - Alpha: 255 - Alpha per pixel: Off\n",
        "          + Press state button of 4 Kb located at system memory\n",
        "          + Off state button of 4 Kb located at system memory\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
  EXPECT_EQ(log.find("Select state button"), std::string::npos);
}

// This test runs without the fixture, so it does its own Init and Quit. It requires the button
// interface to be created after the primitives and deleted before them.
TEST(ButtonInterface, CreatedAfterThePrimitivesAndDeletedBeforeThem) {
  tsx::test::StartLog();
  ASSERT_EQ(Tessarix.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO), 1);
  ASSERT_NE(IButton, nullptr);
  Tessarix.Quit();
  const std::string log = LogText();
  const std::size_t primitivesCreated = log.find("[IPrimitives] Interfaz created.");
  const std::size_t created = log.find(" \xB7 [IButton] Interfaz created.\n");
  const std::size_t deleted = log.find(" \xB7 [IButton] Interfaz deleted.\n");
  const std::size_t primitivesDeleted = log.find("[IPrimitives] Interfaz deleted.");
  ASSERT_NE(created, std::string::npos);
  ASSERT_NE(deleted, std::string::npos);
  EXPECT_LT(primitivesCreated, created);
  EXPECT_LT(deleted, primitivesDeleted);
  // No button was created, so Quit must not warn about leftover buttons.
  EXPECT_EQ(log.find("Warning! your application has left"), std::string::npos);
}
