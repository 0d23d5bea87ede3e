// Sprites: creation, storage, cloning, colour key and alpha, the animation table.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "internal/little_endian.h"
#include "internal/sprite.h"
#include "package_blocks.h"
#include "sprite_sheets.h"
#include "tsx_test.h"

using tsx::test::AddRawBlock;
using tsx::test::EngineTest;
using tsx::test::LogContains;
using tsx::test::MakeSheet;
using tsx::test::Surface;

namespace {


// A 96 x 64 sheet of 32 x 32 cells: row 0 ends at its flat second cell, row 1 has no flat cell.
Surface TwoRowSheet() { return Surface(MakeSheet(32, 32, {"#.#", "###"})); }

// The engine with a screen, a log and a sprite made from the two-row sheet.
class SpriteTest : public EngineTest {
 protected:
  // Runs the base engine setup first, then deletes every package file the tests below write. Save
  // refuses a block whose name is already in a package, so a file left by an earlier run would
  // make the first Save in a test return 0.
  void SetUp() override {
    EngineTest::SetUp();
    for (const char* package : {"sprites.dpf", "layout.dpf", "types.dpf", "good.dpf", "bad.dpf", "alpha.dpf"})
      std::remove(package);  // packages left by an earlier run
    // Each test starts from a fresh 96 x 64 sheet and an empty sprite, so tests that need a
    // created sprite call CreateSprite themselves.
    sheet_ = TwoRowSheet();
    sprite_ = std::make_unique<Tessarix_CSprite>();
  }
  // The sprite is destroyed before the base fixture's teardown, so its destructor runs while the
  // engine set up by EngineTest still exists.
  void TearDown() override {
    sprite_.reset();
    EngineTest::TearDown();
  }
  // Returns what Create returns: the number of animations, one per sheet row. That is 2 for the
  // two-row sheet, or 0 when Create refuses.
  int CreateSprite() { return sprite_->Create(sheet_.get(), "hero", 32, 32); }

  // Owns the source surface; tests may reset it to show that the sprite no longer depends on it.
  Surface sheet_;
  std::unique_ptr<Tessarix_CSprite> sprite_;
};

// Everything the animation table accessors report for one animation.
struct AnimationView {
  // The defaults are values that GetAnim does not write for a real animation, frames -1 in
  // particular. A view left untouched therefore shows that GetAnim refused the index.
  unsigned short state = 0, type = 0;
  int frames = -1;
};
// Fills an AnimationView through GetAnim's three out-parameters; for an index outside the table
// the defaults stay.
AnimationView ViewOf(Tessarix_CSprite& sprite, int anim) {
  AnimationView view;
  sprite.GetAnim(anim, &view.state, &view.type, &view.frames);
  return view;
}

}  // namespace

TEST(SpriteCounter, ConstructionAndDestructionKeepTheLiveCount) {
  // Reads the engine's live-sprite count first, so the checks hold whatever sprites already exist.
  const int before = Tessarix.iNSprites;
  auto first = std::make_unique<Tessarix_CSprite>();
  // These two die only at the end of the test body, so both are still counted when the second
  // check runs.
  Tessarix_CSprite second, third;
  EXPECT_EQ(Tessarix.iNSprites, before + 3);
  first.reset();
  EXPECT_EQ(Tessarix.iNSprites, before + 2);
}

// Live sprites are chained in the order they were built (drawing fetches the next one early);
// destroying them in any order must leave the chain linking exactly the survivors.
TEST(SpriteChain, SurvivorsStayLinkedInBuildOrderWhateverDiesFirst) {
  std::vector<std::unique_ptr<Tessarix_CSprite>> sprites;
  for (int i = 0; i < 6; ++i) sprites.push_back(std::make_unique<Tessarix_CSprite>());
  // Kills indices 1, 0, 5 and 3 in that order, unlinking the head, the tail and middle records.
  // This leaves indices 2 and 4 alive.
  for (int dying : {1, 0, 5, 3}) sprites[dying].reset();
  // Two new sprites join at indices 6 and 7, so the expected chain is 2, 4, 6, 7.
  for (int i = 0; i < 2; ++i) sprites.push_back(std::make_unique<Tessarix_CSprite>());

  std::vector<Tessarix_CSprite*> survivors;
  for (auto& sprite : sprites)
    if (sprite) survivors.push_back(sprite.get());
  ASSERT_EQ(survivors.size(), 4u);
  // Checks each adjacent pair both ways: the forward engine record, the forward owning sprite and
  // the back link.
  for (size_t i = 0; i + 1 < survivors.size(); ++i) {
    const CSpriteEngine& record = *survivors[i]->IInternal;
    EXPECT_EQ(record.nextBuilt, survivors[i + 1]->IInternal) << i;
    EXPECT_EQ(record.nextBuiltOwner, survivors[i + 1]) << i;
    EXPECT_EQ(survivors[i + 1]->IInternal->previousBuilt, &record) << i;
  }
  EXPECT_EQ(survivors.back()->IInternal->nextBuilt, nullptr);
  // Kills index 7, the chain's tail, so index 6 (survivors[2]) must become the new tail.
  sprites.back().reset();
  EXPECT_EQ(survivors[2]->IInternal->nextBuilt, nullptr) << "the newest survivor ends the chain";
  auto later = std::make_unique<Tessarix_CSprite>();
  // A sprite built after the tail died must link to index 6, which shows the tail moved back
  // rather than still pointing at the freed record.
  EXPECT_EQ(survivors[2]->IInternal->nextBuilt, later->IInternal);
}

TEST_F(SpriteTest, CreateCountsFramesUpToTheFirstFlatCellAndSetsDefaults) {
  // Row 0 of the sheet is "#.#" and frames are counted up to its flat second cell, so animation 1
  // has 1 frame. Row 1 is "###" with no flat cell, so animation 2 has all 3.
  ASSERT_EQ(CreateSprite(), 2);
  int width = 0, height = 0;
  sprite_->GetOffset(&width, &height);
  EXPECT_EQ(width, 32);
  EXPECT_EQ(height, 32);

  const AnimationView first = ViewOf(*sprite_, 1), second = ViewOf(*sprite_, 2);
  EXPECT_EQ(first.frames, 1);
  EXPECT_EQ(second.frames, 3);
  // Row 0 gets state 0x8000 and row 1 gets 0x8001, both animations loop, and every frame starts
  // with duration 100.
  EXPECT_EQ(first.state, 0x8000);
  EXPECT_EQ(second.state, 0x8001);
  EXPECT_EQ(first.type, SPRANIM_LOOP);
  EXPECT_EQ(second.type, SPRANIM_LOOP);
  for (int frame = 1; frame <= 3; ++frame) EXPECT_EQ(sprite_->GetAnimFrame(2, frame), 100);

  // The converted sheet must be a distinct surface in the screen's pixel depth, and the sprite's
  // engine record must be marked as a master.
  SDL_Surface* converted = sprite_->GetSurface();
  ASSERT_NE(converted, nullptr);
  EXPECT_NE(converted, sheet_.get()) << "the sprite keeps its own copy";
  EXPECT_EQ(converted->format->BitsPerPixel, Tessarix.screen->format->BitsPerPixel);
  EXPECT_EQ(sprite_->IInternal->kind, CSpriteEngine::kMaster);
}

TEST_F(SpriteTest, CreateKeepsWorkingAfterTheCallerFreesItsSurface) {
  ASSERT_EQ(CreateSprite(), 2);
  // Samples (40,40), which lies in row 1, column 1, a solid cell. Blanking and freeing the
  // caller's sheet must leave that pixel unchanged, because the sprite works from its own copy.
  const Uint32 before = tsx::test::RgbAt(sprite_->GetSurface(), 40, 40);
  SDL_FillRect(sheet_.get(), nullptr, 0);
  sheet_.reset();
  EXPECT_EQ(tsx::test::RgbAt(sprite_->GetSurface(), 40, 40), before);
  // Draw with no target still succeeds after the source surface is gone.
  EXPECT_NE(sprite_->Draw(nullptr), 0);
}

TEST_F(SpriteTest, CreateRefusesBadArgumentsWithTheirMessages) {
  // 100 is not a multiple of 32 (3 cells plus 4 pixels), and neither is the height 40. The 8-bit
  // surface uses a palette instead of colour masks.
  Surface hundredWide(SDL_CreateRGBSurface(SDL_SWSURFACE, 100, 64, 32, 0xFF0000, 0xFF00, 0xFF, 0));
  Surface oddHeight(SDL_CreateRGBSurface(SDL_SWSURFACE, 64, 40, 32, 0xFF0000, 0xFF00, 0xFF, 0));
  Surface eightBit(SDL_CreateRGBSurface(SDL_SWSURFACE, 64, 64, 8, 0, 0, 0, 0));
  struct Case {
    SDL_Surface* surface;
    const char* name;
    int offsetX, offsetY;
    const char* message;
  } cases[] = {
      {nullptr, "hero", 32, 32, " \xB7 [CSprite::Create('hero',32,32)] Error: sprite surface or name are null.\n"},
      {sheet_.get(), nullptr, 32, 32, "Error: sprite surface or name are null.\n"},
      {sheet_.get(), "hero", 7, 32, " \xB7 [CSprite::Create('hero',7,32)] Error: Offset X and/or Y are less than 8 pixels.\n"},
      {sheet_.get(), "hero", 32, 7, "Error: Offset X and/or Y are less than 8 pixels.\n"},
      {hundredWide.get(), "hero", 32, 32, "Error: Offset X does not split correctly the sprite surface.\n"},
      {oddHeight.get(), "hero", 32, 32, "Error: Offset Y does not split correctly the sprite surface.\n"},
      {eightBit.get(), "hero", 32, 32,
       " \xB7 [CSprite::Create('hero',32,32)] Warning: 8bits surface loaded is not supported to create a tile.\n"},
  };
  // Each case uses a fresh sprite, so one refusal cannot affect the next. Every case must return
  // 0, leave no surface and log its message; some messages include the call prefix with its
  // arguments, others only the error text.
  for (const Case& each : cases) {
    Tessarix_CSprite sprite;
    EXPECT_EQ(sprite.Create(each.surface, each.name, each.offsetX, each.offsetY), 0) << each.message;
    EXPECT_EQ(sprite.GetSurface(), nullptr);
    EXPECT_TRUE(LogContains(each.message)) << each.message;
  }
}

// A surface without a single cell cannot become a sprite, and the refused sprite stays empty:
// drawing, frames and collisions answer as for any empty sprite, and Create may follow.
TEST_F(SpriteTest, SurfaceWithoutCellsIsRefusedAndLeavesTheSpriteEmpty) {
  // A 16 x 0 surface has a width divisible by 8 but no rows, so it fails the Y split check; a 0 x
  // 16 surface fails the X check instead.
  Surface noRows(SDL_CreateRGBSurface(SDL_SWSURFACE, 16, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0));
  Surface noColumns(SDL_CreateRGBSurface(SDL_SWSURFACE, 0, 16, 32, 0xFF0000, 0xFF00, 0xFF, 0));
  ASSERT_NE(noRows.get(), nullptr);
  ASSERT_NE(noColumns.get(), nullptr);
  const struct {
    SDL_Surface* surface;
    const char* message;
  } cases[] = {
      {noRows.get(), " \xB7 [CSprite::Create('flat',8,8)] Error: Offset Y does not split correctly the sprite surface.\n"},
      {noColumns.get(), " \xB7 [CSprite::Create('flat',8,8)] Error: Offset X does not split correctly the sprite surface.\n"},
  };
  // After each refusal the sprite must behave exactly like one never created, including a later
  // successful Create on the same object returning 2.
  for (const auto& each : cases) {
    Tessarix_CSprite sprite;
    EXPECT_EQ(sprite.Create(each.surface, "flat", 8, 8), 0) << each.message;
    EXPECT_TRUE(LogContains(each.message)) << each.message;
    EXPECT_EQ(sprite.GetSurface(), nullptr);
    EXPECT_EQ(sprite.Draw(nullptr), 0);
    EXPECT_EQ(sprite.IsFinished(), 1);
    EXPECT_EQ(sprite.SelectFrame(0), 0);
    SDL_Rect at = {0, 0, 8, 8};
    // Collision against the fixture's sheet with an 8 x 8 rectangle reports no hit for an empty
    // sprite.
    EXPECT_EQ(sprite.Collision(sheet_.get(), &at, 0, 0, 0), 0);
    EXPECT_EQ(sprite.Create(sheet_.get(), "hero", 32, 32), 2) << "the refused sprite is still empty";
  }
}

TEST_F(SpriteTest, SecondCreationIsRefusedAndTheFirstStays) {
  ASSERT_EQ(CreateSprite(), 2);
  SDL_Surface* first = sprite_->GetSurface();
  Surface other(MakeSheet(16, 16, {"##"}));
  // A second Create on an existing sprite returns 0 and logs a warning; the first sheet pointer
  // and animation 2's 3 frames remain.
  EXPECT_EQ(sprite_->Create(other.get(), "other", 16, 16), 0);
  EXPECT_TRUE(LogContains(" \xB7 [CSprite::Create('other',16,16)] Warning: sprite already exists. "
                                  "Aborting the creation of new one.\n"));
  EXPECT_EQ(sprite_->GetSurface(), first);
  EXPECT_EQ(ViewOf(*sprite_, 2).frames, 3);
}

TEST_F(SpriteTest, CreateFromBitmapFileLoadsAndReportsProblems) {
  // Writes the fixture sheet to a bitmap so the file overload of Create can load it; the result
  // has the same table as creating from the surface.
  ASSERT_EQ(SDL_SaveBMP(sheet_.get(), "hero.bmp"), 0);
  EXPECT_EQ(sprite_->Create("hero.bmp", "hero", 32, 32), 2);
  EXPECT_EQ(ViewOf(*sprite_, 1).frames, 1);
  // The file overload also refuses a second creation, with its own message prefix.
  EXPECT_EQ(sprite_->Create("hero.bmp", "again", 32, 32), 0);
  EXPECT_TRUE(LogContains(" \xB7 [CSprite->Create(hero.bmp,again)] Warning: sprite already exists. "
                                  "Aborting the creation of new one.\n"));

  Tessarix_CSprite missing;
  EXPECT_EQ(missing.Create("no-such-file.bmp", "ghost", 32, 32), 0);
  EXPECT_EQ(missing.GetSurface(), nullptr);
  // The cast selects the file-name overload for a null path, which must also return 0.
  EXPECT_EQ(missing.Create(static_cast<const char*>(nullptr), "ghost", 32, 32), 0);
}

TEST_F(SpriteTest, AlphaChannelSheetKeepsItsAlphaAndCountsTransparentCellsAsEmpty) {
  // 64 x 32 pixels with an alpha mask make one row of two 32 x 32 cells, so Create returns 1
  // animation.
  Surface rgba(SDL_CreateRGBSurface(SDL_SWSURFACE, 64, 32, 32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF));
  SDL_FillRect(rgba.get(), nullptr, 0);  // every pixel transparent
  SDL_Rect square = {4, 4, 8, 8};
  SDL_FillRect(rgba.get(), &square, 0xFF0000FF);           // opaque red in the first cell
  SDL_Rect faint = {40, 4, 8, 8};
  // Green pixels whose alpha byte is 0 count as empty, so this second cell is flat and the
  // animation keeps only 1 frame.
  SDL_FillRect(rgba.get(), &faint, 0x00FF0000);            // green with alpha 0 in the second
  ASSERT_EQ(sprite_->Create(rgba.get(), "ghost", 32, 32), 1);
  EXPECT_EQ(ViewOf(*sprite_, 1).frames, 1) << "a cell of alpha-0 pixels is empty";
  SDL_Surface* sheet = sprite_->GetSurface();
  // The sheet keeps its alpha mask and a surface alpha of 255, and Create logs an info line about
  // per-pixel alpha.
  EXPECT_NE(sheet->format->Amask, 0u);
  EXPECT_EQ(sheet->format->alpha, 255);
  EXPECT_TRUE(LogContains(" \xB7 [CSprite->Create('ghost',32,32)] Info: surface with alpha per pixel "
                                  "loaded, it could slow down your graphics system.\n"));

  // On such a sheet the colour key is not applied, and SetAlpha does not replace the surface, so
  // the pointer stays the same.
  sprite_->SetColorKey(0x123456);
  sprite_->SetAlpha(100);
  EXPECT_EQ(sprite_->GetSurface()->flags & SDL_SRCCOLORKEY, 0u) << "no colour key on an alpha-channel sheet";
  EXPECT_EQ(sprite_->GetSurface(), sheet);
}

TEST_F(SpriteTest, ColourKeyAndSurfaceAlphaFollowTheirRules) {
  ASSERT_EQ(CreateSprite(), 2);
  // The three-argument form maps the RGB value through the sheet's format, so black is a real key.
  // The one-argument form with 0 removes the key instead.
  sprite_->SetColorKey(0, 0, 0);
  SDL_Surface* sheet = sprite_->GetSurface();
  EXPECT_NE(sheet->flags & SDL_SRCCOLORKEY, 0u) << "black is a valid key";
  EXPECT_EQ(sheet->format->colorkey, SDL_MapRGB(sheet->format, 0, 0, 0));

  sprite_->SetColorKey(0);
  EXPECT_EQ(sheet->flags & SDL_SRCCOLORKEY, 0u);

  // The one-argument form takes a value that is already in the sheet's pixel format.
  const Uint32 magenta = SDL_MapRGB(sheet->format, 255, 0, 255);
  sprite_->SetColorKey(static_cast<int>(magenta));
  EXPECT_NE(sheet->flags & SDL_SRCCOLORKEY, 0u);
  EXPECT_EQ(sheet->format->colorkey, magenta);

  // SetAlpha may hand back a new converted surface, so the pointer is fetched again; the key set
  // earlier must still be on it.
  sprite_->SetAlpha(128);
  sheet = sprite_->GetSurface();
  EXPECT_NE(sheet->flags & SDL_SRCALPHA, 0u);
  EXPECT_EQ(sheet->format->alpha, 128);
  EXPECT_EQ(sheet->format->colorkey, magenta) << "the key survives the display conversion";
  // An alpha of 255 clears the surface alpha flag.
  sprite_->SetAlpha(255);
  EXPECT_EQ(sprite_->GetSurface()->flags & SDL_SRCALPHA, 0u);
}

TEST_F(SpriteTest, CreateTakesOverTheSourceKeyAndAlpha) {
  // The key and alpha are put on the caller's surface before Create. The converted sheet must
  // carry both, with the key remapped into its new format.
  const Uint32 magenta = SDL_MapRGB(sheet_->format, 255, 0, 255);
  SDL_SetColorKey(sheet_.get(), SDL_SRCCOLORKEY, magenta);
  SDL_SetAlpha(sheet_.get(), SDL_SRCALPHA, 90);
  ASSERT_EQ(CreateSprite(), 2);
  SDL_Surface* sheet = sprite_->GetSurface();
  EXPECT_NE(sheet->flags & SDL_SRCCOLORKEY, 0u);
  EXPECT_EQ(sheet->format->colorkey, SDL_MapRGB(sheet->format, 255, 0, 255));
  EXPECT_NE(sheet->flags & SDL_SRCALPHA, 0u);
  EXPECT_EQ(sheet->format->alpha, 90);
}

TEST_F(SpriteTest, SetAnimChangesTypeAndStateOrRefusesWithAMessage) {
  ASSERT_EQ(CreateSprite(), 2);
  // Type 0 with state 0 is accepted and changes nothing: animation 1 stays a loop with its default
  // state.
  EXPECT_EQ(sprite_->SetAnim(1, 0, 0), 1);
  EXPECT_EQ(ViewOf(*sprite_, 1).type, SPRANIM_LOOP);
  EXPECT_EQ(ViewOf(*sprite_, 1).state, 0x8000);

  // 3 is not an animation type. The refusal logs the arguments as numbers (SPRSTATE_UP prints as
  // 16384) and leaves the state as it was.
  EXPECT_EQ(sprite_->SetAnim(1, 3, SPRSTATE_UP), 0);
  EXPECT_TRUE(LogContains(" \xB7 [CSpriteEngine::SetAnim(1,3,16384)] Error: wrong animation type.\n"));
  EXPECT_EQ(ViewOf(*sprite_, 1).state, 0x8000) << "a refused type changes nothing";

  // Animation numbers start at 1: 3 is past the two rows, and 0 is below the first.
  EXPECT_EQ(sprite_->SetAnim(3, SPRANIM_LOOP, 0), 0);
  EXPECT_TRUE(LogContains(" \xB7 [CSpriteEngine::SetAnim(3,2,0)] Error: animation not found.\n"));
  EXPECT_EQ(sprite_->SetAnim(0, SPRANIM_LOOP, 0), 0);

  // This call sets the state to 0xC001; the next call, with state 0, changes only the type.
  EXPECT_EQ(sprite_->SetAnim(2, SPRANIM_ONESHOT, SPRSTATE_DOWNRIGHT + 1), 1);
  EXPECT_EQ(ViewOf(*sprite_, 2).type, SPRANIM_ONESHOT);
  EXPECT_EQ(ViewOf(*sprite_, 2).state, 0xC001);
  EXPECT_EQ(sprite_->SetAnim(2, SPRANIM_PINGPONG, 0), 1);
  EXPECT_EQ(ViewOf(*sprite_, 2).state, 0xC001) << "state 0 keeps the state";
}

TEST_F(SpriteTest, FrameDurationsAreSetOneByOneOrForTheWholeAnimation) {
  ASSERT_EQ(CreateSprite(), 2);
  // Frame 0 means every frame of the animation, while the other animations keep their duration of
  // 100.
  EXPECT_EQ(sprite_->SetFrame(2, 0, 250), 1);
  for (int frame = 1; frame <= 3; ++frame) EXPECT_EQ(sprite_->GetAnimFrame(2, frame), 250);
  EXPECT_EQ(sprite_->GetAnimFrame(1, 1), 100) << "other animations keep theirs";

  EXPECT_EQ(sprite_->SetFrame(2, 3, 40), 1);
  EXPECT_EQ(sprite_->GetAnimFrame(2, 3), 40);
  EXPECT_EQ(sprite_->GetAnimFrame(2, 2), 250);

  // Frames run from 1 up to the animation's count, so frame 4 is past animation 2's three frames;
  // -1 is refused as well.
  EXPECT_EQ(sprite_->SetFrame(2, 4, 40), 0);
  EXPECT_TRUE(LogContains(" \xB7 [CSpriteEngine::SetFrame(2,4,40)] Error: frame not found.\n"));
  EXPECT_EQ(sprite_->SetFrame(2, -1, 40), 0);
  EXPECT_EQ(sprite_->SetFrame(9, 1, 40), 0);
  EXPECT_TRUE(LogContains(" \xB7 [CSpriteEngine::SetFrame(9,1,40)] Error: animation not found.\n"));

  // Every pair lies outside the table: frame 0 or 4 of animation 2, animations 0 and 3, and frame
  // 2 of the one-frame animation 1. All of them read as 0.
  for (auto [anim, frame] : {std::pair{2, 0}, {2, 4}, {0, 1}, {3, 1}, {1, 2}})
    EXPECT_EQ(sprite_->GetAnimFrame(anim, frame), 0) << anim << "," << frame;
}

TEST_F(SpriteTest, GetAnimOutsideTheTableWritesNothing) {
  ASSERT_EQ(CreateSprite(), 2);
  // Index -1 is refused too: frames keeps -1 and state keeps 0, so nothing was written.
  for (int anim : {0, 3, -1}) {
    const AnimationView view = ViewOf(*sprite_, anim);
    EXPECT_EQ(view.frames, -1);
    EXPECT_EQ(view.state, 0);
  }
  int frames = 0;
  // Null out-pointers for state and type are skipped, while frames is still filled.
  sprite_->GetAnim(2, nullptr, nullptr, &frames);
  EXPECT_EQ(frames, 3);
}

TEST_F(SpriteTest, EmptySpriteAnswersEveryOperationWithItsFailureValue) {
  // A sprite that was never created returns its failure value for each query, and its setters
  // leave it unchanged. GetOffset leaves width at -1, SetPosition leaves x at 0, and Info logs no
  // sprite information.
  Tessarix_CSprite empty;
  int width = -1;
  empty.GetOffset(&width, nullptr);
  EXPECT_EQ(width, -1);
  EXPECT_EQ(empty.GetSurface(), nullptr);
  EXPECT_EQ(empty.SetAnim(1, 2, 0), 0);
  EXPECT_EQ(empty.SetFrame(1, 0, 10), 0);
  EXPECT_EQ(empty.GetAnimFrame(1, 1), 0);
  EXPECT_EQ(empty.Save("never.dpf", "SPR"), 0);
  EXPECT_EQ(empty.Draw(nullptr), 0);
  EXPECT_EQ(empty.SelectAnim(SPRSTATE_NORMAL), 0);
  EXPECT_EQ(empty.SelectFrame(0), 0);
  EXPECT_EQ(empty.IsFinished(), 1);
  empty.SetColorKey(1);
  empty.SetAlpha(10);
  empty.SetPosition(3, 4);
  EXPECT_EQ(empty.GetPosX(), 0);
  empty.Info();
  EXPECT_FALSE(LogContains("Sprite information"));
  Tessarix_CSprite clone;
  // Cloning from an empty sprite or from null fails.
  EXPECT_EQ(clone.Clone(&empty), 0);
  EXPECT_EQ(clone.Clone(nullptr), 0);
}

TEST_F(SpriteTest, CloneSharesTheSheetButKeepsItsOwnTable) {
  ASSERT_EQ(CreateSprite(), 2);
  sprite_->SetPosition(12, 34);
  Tessarix_CSprite slave;
  // A clone returns the master's animation count and shares its sheet pointer. The position is
  // copied, but the background buffer is the slave's own.
  ASSERT_EQ(slave.Clone(sprite_.get()), 2);
  EXPECT_EQ(slave.IInternal->kind, CSpriteEngine::kSlave);
  EXPECT_EQ(slave.GetSurface(), sprite_->GetSurface());
  EXPECT_EQ(slave.GetPosX(), 12);
  EXPECT_EQ(slave.GetPosY(), 34);
  EXPECT_NE(slave.IInternal->background, nullptr);
  EXPECT_NE(slave.IInternal->background, sprite_->IInternal->background);

  // Durations set on the slave do not reach the master's table.
  slave.SetFrame(2, 0, 20);
  EXPECT_EQ(slave.GetAnimFrame(2, 1), 20);
  EXPECT_EQ(sprite_->GetAnimFrame(2, 1), 100) << "the master's durations are its own";

  // The existing slave refuses a second clone, and the master, which already exists, refuses to
  // become a clone of its slave.
  EXPECT_EQ(slave.Clone(sprite_.get()), 0);
  EXPECT_TRUE(LogContains(" \xB7 [CSprite->Clone()] Warning: sprite already exists. Aborting cloning of new one.\n"));
  EXPECT_EQ(sprite_->Clone(&slave), 0);

  slave.Info();
  EXPECT_TRUE(LogContains("  -  Sprite type: Slave\n"));
}

TEST_F(SpriteTest, AlphaSetThroughASlaveReachesTheWholeFamilyWithoutDanglingSheets) {
  ASSERT_EQ(CreateSprite(), 2);
  Tessarix_CSprite slave;
  ASSERT_EQ(slave.Clone(sprite_.get()), 2);
  // SetAlpha through the slave may convert the shared sheet. Master and slave must then hold the
  // same pointer and both still draw, so neither kept the old one.
  slave.SetAlpha(64);
  EXPECT_EQ(sprite_->GetSurface(), slave.GetSurface());
  EXPECT_EQ(sprite_->GetSurface()->format->alpha, 64);
  EXPECT_NE(sprite_->Draw(nullptr), 0);
  EXPECT_NE(slave.Draw(nullptr), 0);
}

TEST_F(SpriteTest, SlaveOutlivingItsMasterReportsTheLostSheetInsteadOfCrashing) {
  ASSERT_EQ(CreateSprite(), 2);
  Tessarix_CSprite slave;
  ASSERT_EQ(slave.Clone(sprite_.get()), 2);
  // The master is destroyed while the slave lives: the slave's Draw then fails with a log naming
  // the sprite, and its surface reads as null.
  sprite_.reset();
  EXPECT_EQ(slave.Draw(nullptr), 0);
  EXPECT_TRUE(LogContains(" \xB7 [CSpriteEngine::Draw()] Error: 'hero' slave sprite had lost to SprMaster\n"));
  EXPECT_EQ(slave.GetSurface(), nullptr);
}

namespace {

// Bytes of a block as the package holds it, read back through the package manager.
std::string ReadBlock(const char* package, const char* type, const char* name) {
  // Handles above 0 are open packages. A block is copied out only when LoadBlock returns above 0
  // and is freed right after, and an open package is always closed; an empty result means the open
  // or the load failed.
  const int handle = IStuffDPF->Open(package);
  DPF_BlockData block{};
  std::string bytes;
  if (handle > 0 && IStuffDPF->LoadBlock(handle, type, name, &block) > 0) {
    bytes.assign(block.data, block.size);
    IStuffDPF->FreeBlock(&block);
  }
  if (handle > 0) IStuffDPF->Close(handle);
  return bytes;
}

// The byte at `offset` of a block's bytes, for overwriting a little-endian field there.
Uint8* FieldAt(std::string& bytes, size_t offset) { return reinterpret_cast<Uint8*>(&bytes[offset]); }

}  // namespace

TEST_F(SpriteTest, SaveThenLoadRestoresTableSizePositionKeyAndPixels) {
  ASSERT_EQ(CreateSprite(), 2);
  // Moves every stored value away from its default: the key, both types and states, the durations,
  // the selected frame and a negative position.
  sprite_->SetColorKey(255, 0, 255);
  sprite_->SetAnim(1, SPRANIM_ONESHOT, SPRSTATE_UP + 2);
  sprite_->SetAnim(2, SPRANIM_PINGPONG, SPRSTATE_LEFT);
  sprite_->SetFrame(2, 0, 120);
  sprite_->SetFrame(2, 3, 45);
  // SelectAnim picks the animation with state SPRSTATE_LEFT, set on animation 2 just above, and
  // SelectFrame moves its current frame.
  sprite_->SelectAnim(SPRSTATE_LEFT);
  sprite_->SelectFrame(2);
  sprite_->SetPosition(-3, 70);
  // A second Save of the same name into the same package is refused.
  ASSERT_EQ(sprite_->Save("sprites.dpf", "SPR"), 1);
  EXPECT_EQ(sprite_->Save("sprites.dpf", "SPR"), 0) << "the package refuses a second block of that name";

  Tessarix_CSprite loaded;
  // Load finds the block by the sprite's name and, like Create, returns the animation count.
  ASSERT_EQ(loaded.Load("sprites.dpf", "hero", "SPR"), 2);
  int width = 0, height = 0;
  loaded.GetOffset(&width, &height);
  EXPECT_EQ(width, 32);
  EXPECT_EQ(height, 32);
  EXPECT_EQ(loaded.GetPosX(), -3);
  EXPECT_EQ(loaded.GetPosY(), 70);
  for (int anim = 1; anim <= 2; ++anim) {
    const AnimationView saved = ViewOf(*sprite_, anim), restored = ViewOf(loaded, anim);
    EXPECT_EQ(restored.state, saved.state);
    EXPECT_EQ(restored.type, saved.type);
    EXPECT_EQ(restored.frames, saved.frames);
    for (int frame = 1; frame <= saved.frames; ++frame)
      EXPECT_EQ(loaded.GetAnimFrame(anim, frame), sprite_->GetAnimFrame(anim, frame));
    // Each animation's current frame survives the round trip, but the selected animation is back
    // to 0 after loading.
    EXPECT_EQ(loaded.IInternal->animations[anim - 1].currentFrame,
              sprite_->IInternal->animations[anim - 1].currentFrame);
  }
  EXPECT_EQ(loaded.IInternal->currentAnimation, 0);

  SDL_Surface* sheet = loaded.GetSurface();
  EXPECT_NE(sheet->flags & SDL_SRCCOLORKEY, 0u);
  EXPECT_EQ(sheet->format->colorkey, SDL_MapRGB(sheet->format, 255, 0, 255));
  // The sample points fall in solid cells of both rows: (0,0) and (70,10) in row 0, columns 0 and
  // 2, and (40,40) and (90,60) in row 1.
  for (auto [x, y] : {std::pair{0, 0}, {40, 40}, {70, 10}, {90, 60}})
    EXPECT_EQ(tsx::test::RgbAt(sheet, x, y), tsx::test::RgbAt(sprite_->GetSurface(), x, y)) << x << "," << y;

  // A loaded sprite refuses another Load, like any existing sprite.
  EXPECT_EQ(loaded.Load("sprites.dpf", "hero", "SPR"), 0);
  EXPECT_TRUE(LogContains(" \xB7 [CSprite->Load('sprites.dpf','hero','SPR')] Warning: sprite already exists. "
                                  "Aborting the creation of new one.\n"));
}

TEST_F(SpriteTest, SavedBlockFollowsTheStoredLayout) {
  ASSERT_EQ(CreateSprite(), 2);
  sprite_->SetPosition(5, -2);
  ASSERT_EQ(sprite_->Save("layout.dpf", "SPR"), 1);
  const std::string block = ReadBlock("layout.dpf", "SPR", "hero");
  // 24 header + (12 + 4 x 1) + (12 + 4 x 3) table + 40 format + 96 x 4 pitch x 64 rows.
  ASSERT_EQ(block.size(), 24u + 16 + 24 + 40 + 384 * 64);
  // Builds a little-endian 32-bit value byte by byte, so the check does not depend on the host's
  // byte order.
  auto le32 = [&](size_t at) {
    Uint32 value = 0;
    for (int i = 0; i < 4; ++i) value |= Uint32(Uint8(block[at + i])) << (8 * i);
    return value;
  };
  // The header fields are cell width, cell height, x, y (-2 stored as 0xFFFFFFFE), animation count
  // and sheet width in pixels.
  EXPECT_EQ(le32(0), 32u);
  EXPECT_EQ(le32(4), 32u);
  EXPECT_EQ(le32(8), 5u);
  EXPECT_EQ(le32(12), 0xFFFFFFFEu);
  EXPECT_EQ(le32(16), 2u);
  EXPECT_EQ(le32(20), 96u);
  // The first record's first word holds type 2 in its low half and state 0x8000 in its high half.
  // The next word holds frame count 1 and current frame 0, and the first duration, 100, sits at
  // 36.
  EXPECT_EQ(le32(24), 0x80000002u) << "type Loop, state Normal";
  EXPECT_EQ(le32(28), 1u) << "one frame, current frame 0";
  EXPECT_EQ(le32(36), 100u);
  // Byte 4 of the 40-byte format block that starts at 64.
  EXPECT_EQ(Uint8(block[64 + 4]), 32) << "bits per pixel of the sheet";
}

TEST_F(SpriteTest, LoadAndSaveFailuresLeaveEverythingAsItWas) {
  ASSERT_EQ(CreateSprite(), 2);
  // A block type of 7 characters is accepted; an 8-character one is refused with a log.
  EXPECT_EQ(sprite_->Save("types.dpf", "SPRITES"), 1) << "seven characters fit";
  EXPECT_EQ(sprite_->Save("types.dpf", "SPRITES8"), 0);
  EXPECT_TRUE(LogContains("[CSprite->Save('types.dpf','SPRITES8')] Error: block type longer than 7 characters.\n"));
  EXPECT_EQ(sprite_->Save(nullptr, "SPR"), 0);

  Tessarix_CSprite other;
  // An unknown name, a missing package, a null package and a null name each fail and leave the
  // sprite empty, so a valid Load afterwards returns 2.
  EXPECT_EQ(other.Load("types.dpf", "nobody", "SPRITES"), 0);
  EXPECT_EQ(other.Load("missing.dpf", "hero", "SPRITES"), 0);
  EXPECT_EQ(other.Load(nullptr, "hero", "SPRITES"), 0);
  EXPECT_EQ(other.Load("types.dpf", nullptr, "SPRITES"), 0);
  EXPECT_EQ(other.GetSurface(), nullptr);
  EXPECT_EQ(other.Load("types.dpf", "hero", "SPRITES"), 2) << "still empty, so it can load afterwards";
}

TEST_F(SpriteTest, BlockThatDisagreesWithItsSizesIsRefused) {
  ASSERT_EQ(CreateSprite(), 2);
  ASSERT_EQ(sprite_->Save("good.dpf", "SPR"), 1);
  const std::string good = ReadBlock("good.dpf", "SPR", "hero");
  ASSERT_FALSE(good.empty());
  // Offsets taken from the layout above: the second record starts at 40, with its frame count at
  // +4 and current frame at +6, and the format starts at 64.
  constexpr size_t kSecondRecord = 40, kFormat = 64;
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The pixels are 4 bytes short or 4 bytes long, only 20 header bytes remain, or the table is cut
  // at 46 bytes, inside the second record.
  std::vector<Case> cases = {
      {"short-pixels", good.substr(0, good.size() - 4)},
      {"long-pixels", good + std::string(4, '\0')},
      {"header-only", good.substr(0, 20)},
      {"table-cut", good.substr(0, kSecondRecord + 6)},
  };
  // Copies the good block, edits one field and adds the result as a named case.
  auto changed = [&](const char* name, auto change) {
    std::string bytes = good;
    change(bytes);
    cases.push_back({name, bytes});
  };
  // Animation 2 claiming 4 frames, or a current frame of 4 out of 3, disagrees with the 3 columns
  // of the 96-pixel sheet.
  changed("too-many-frames", [](std::string& b) { tsx::le::Put16(FieldAt(b, kSecondRecord + 4), 4); });
  changed("frame-past-end", [](std::string& b) { tsx::le::Put16(FieldAt(b, kSecondRecord + 6), 4); });
  // An animation count of 0x7FFFFFFF or 0 cannot match the table bytes that are present.
  changed("huge-count", [](std::string& b) { tsx::le::Put32(FieldAt(b, 16), 0x7FFFFFFF); });
  changed("no-animations", [](std::string& b) { tsx::le::Put32(FieldAt(b, 16), 0); });
  // A zero cell width, a cell height of -32, a 16-pixel sheet narrower than one 32-pixel cell, and
  // an 8-bit depth in the format must all be refused.
  changed("zero-width", [](std::string& b) { tsx::le::Put32(FieldAt(b, 0), 0); });
  changed("negative-height", [](std::string& b) { tsx::le::Put32(FieldAt(b, 4), 0xFFFFFFE0u); });
  changed("narrow-sheet", [](std::string& b) { tsx::le::Put32(FieldAt(b, 20), 16); });
  changed("palette-depth", [](std::string& b) { b[kFormat + 4] = 8; });

  // Each bad block goes into one package under its own name. Every Load must return 0, leave the
  // sprite empty and log the damaged-block error with that name.
  for (const Case& each : cases) {
    ASSERT_TRUE(AddRawBlock("bad.dpf", each.name, "SPR", each.bytes)) << each.name;
    Tessarix_CSprite sprite;
    EXPECT_EQ(sprite.Load("bad.dpf", each.name, "SPR"), 0) << each.name;
    EXPECT_EQ(sprite.GetSurface(), nullptr) << each.name;
    EXPECT_TRUE(LogContains(std::string(" \xB7 [CSprite->Load('bad.dpf','") + each.name +
                                        "','SPR')] Error: sprite block is damaged.\n"))
        << each.name;
  }
}

TEST_F(SpriteTest, AlphaChannelSheetSurvivesThePackage) {
  // One 32 x 32 cell, alpha 0 except for an 8 x 8 square with alpha 0x80, so the sheet has one
  // animation.
  Surface rgba(SDL_CreateRGBSurface(SDL_SWSURFACE, 32, 32, 32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF));
  SDL_FillRect(rgba.get(), nullptr, 0x00000000);
  SDL_Rect square = {4, 4, 8, 8};
  SDL_FillRect(rgba.get(), &square, 0xFF000080);
  ASSERT_EQ(sprite_->Create(rgba.get(), "ghost", 32, 32), 1);
  ASSERT_EQ(sprite_->Save("alpha.dpf", "SPR"), 1);
  Tessarix_CSprite loaded;
  // The package keeps the alpha mask: the loaded sheet has an Amask, the engine record marks
  // per-pixel alpha, and Load logs the info line.
  ASSERT_EQ(loaded.Load("alpha.dpf", "ghost", "SPR"), 1);
  EXPECT_NE(loaded.GetSurface()->format->Amask, 0u);
  EXPECT_EQ(loaded.IInternal->perPixelAlpha, 1);
  EXPECT_TRUE(LogContains(" \xB7 [CSprite->Load('alpha.dpf','ghost')] Info: surface with alpha per pixel "
                                  "loaded, it could slow down your graphics system.\n"));
}
