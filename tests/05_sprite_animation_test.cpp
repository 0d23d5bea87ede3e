// Sprites in play: animation selection, frame timing on the manual clock, movement,
// drawing with background save and restore, lost-sheet repair, collision, Info.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "internal/main.h"
#include "internal/sprite.h"
#include "scoped_hook.h"
#include "sprite_sheets.h"
#include "tsx_test.h"

using tsx::test::CellColour;
using tsx::test::EngineTest;
using tsx::test::LogContains;
using tsx::test::LogText;
using tsx::test::MakeSheet;
using tsx::test::RgbAt;

namespace {

constexpr Uint32 kGrey = 0x808080;
constexpr Uint32 kBlue = 0x0000FF;
constexpr int kCell = 32;
constexpr int kInside = tsx::test::kCellInset + 1;  // a pixel inside a cell's solid square

// The engine with a screen and the clock at 0, and sprites made from in-memory sheets.
class AnimationTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    clock_.Set(0);
    // Each test starts from a zero accumulator. The movement test sets its own value to see how
    // the accumulator changes the drawn position.
    Tessarix.IInternal->logicAccumulator = 0.0f;
  }
  void TearDown() override {
    // The sprites are destroyed here, before EngineTest::TearDown runs.
    sprites_.clear();
    EngineTest::TearDown();
  }

  // A keyed sprite of 32 x 32 cells laid out as MakeSheet describes.
  Tessarix_CSprite& MakeSprite(const std::vector<std::string>& layout, const char* name = "hero") {
    SDL_Surface* sheet = MakeSheet(kCell, kCell, layout);
    // Sprites are held through unique_ptr, so the references returned by these helpers stay valid
    // as the vector grows.
    sprites_.push_back(std::make_unique<Tessarix_CSprite>());
    Tessarix_CSprite& sprite = *sprites_.back();
    // Create returns one animation per row of the layout.
    EXPECT_EQ(sprite.Create(sheet, name, kCell, kCell), static_cast<int>(layout.size()));
    SDL_FreeSurface(sheet);
    // Pixels in the helper's key colour become transparent when drawn.
    sprite.SetColorKey(tsx::test::kKeyRed, tsx::test::kKeyGreen, tsx::test::kKeyBlue);
    return sprite;
  }

  // A slave of the master at (40, 0); both without background restoring.
  Tessarix_CSprite& MakeSlaveBeside(Tessarix_CSprite& master) {
    sprites_.push_back(std::make_unique<Tessarix_CSprite>());
    Tessarix_CSprite& slave = *sprites_.back();
    // As the tests below show, a clone draws from the master's sheet, so changes to that sheet
    // reach it too.
    EXPECT_EQ(slave.Clone(&master), 1);
    for (Tessarix_CSprite* sprite : {&master, &slave}) sprite->AutoRestore(0);
    // x 40 lies beyond the 32-pixel cell of the master at x 0, so the two images never overlap.
    slave.SetPosition(40, 0);
    return slave;
  }

  // Fills the whole screen with one colour (0xRRGGBB).
  void FillScreen(Uint32 rgb) {
    // The shifts split 0xRRGGBB into its three channels, which are mapped into the screen's
    // format.
    SDL_FillRect(Tessarix.screen, nullptr, SDL_MapRGB(Tessarix.screen->format, rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF));
  }

  // Lets `ms` pass and draws; returns the frame shown afterwards.
  int DrawAfter(Tessarix_CSprite& sprite, Uint32 ms) {
    clock_.Advance(ms);
    sprite.Draw(nullptr);
    return CurrentFrame(sprite);
  }

  static int CurrentFrame(Tessarix_CSprite& sprite) {
    const CSpriteEngine& engine = *sprite.IInternal;
    // Reads the frame index directly from the engine state, so it also sees end positions that
    // Draw would never produce.
    return engine.animations[engine.currentAnimation].currentFrame;
  }

  std::vector<std::unique_ptr<Tessarix_CSprite>> sprites_;
};

}  // namespace

TEST_F(AnimationTest, LoopChangesFrameOnlyWhenMoreThanItsDurationHasPassed) {
  Tessarix_CSprite& sprite = MakeSprite({"####"});
  std::vector<std::pair<Uint32, int>> changes;
  int shown = 0;
  for (Uint32 now = 0; now <= 450; now += 10) {
    clock_.Set(now);
    const int result = sprite.Draw(nullptr);
    const int frame = CurrentFrame(sprite);
    // Draw returns 1 when it moved to a new frame and 2 when it showed the same frame again.
    EXPECT_EQ(result, frame != shown ? 1 : 2) << "at " << now;
    if (frame != shown) changes.emplace_back(now, frame);
    shown = frame;
  }
  // Frames last 100 ms and the clock steps by 10 ms. At 100 ms nothing changes; at 110 ms frame 1
  // appears. Timing restarts from each change, giving 220 and 330, and at 440 the fourth frame
  // wraps back to 0.
  const std::vector<std::pair<Uint32, int>> expected = {{110, 1}, {220, 2}, {330, 3}, {440, 0}};
  EXPECT_EQ(changes, expected);
}

TEST_F(AnimationTest, AnimationFactorDividesEveryDurationWithTruncation) {
  struct Case {
    float factor;
    int durationMs;
    Uint32 lifeMs;
  } cases[] = {{1.0f, 100, 100}, {2.0f, 100, 50}, {2.0f, 75, 37}, {0.5f, 100, 200}, {3.0f, 100, 33}};
  for (const Case& each : cases) {
    Tessarix_CSprite& sprite = MakeSprite({"###"});
    sprite.SetFrame(1, 0, each.durationMs);
    sprite.SetAnimFactor(each.factor);
    // Each case uses a fresh sprite, and the clock goes back to 0 because the previous case
    // advanced it.
    clock_.Set(0);
    EXPECT_EQ(DrawAfter(sprite, each.lifeMs), 0) << each.factor << " x " << each.durationMs;
    EXPECT_EQ(DrawAfter(sprite, 1), 1) << each.factor << " x " << each.durationMs;
  }
}

TEST_F(AnimationTest, NonPositiveFactorsAreIgnored) {
  Tessarix_CSprite& sprite = MakeSprite({"###"});
  sprite.SetAnimFactor(2.0f);
  sprite.SetAnimFactor(0.0f);
  sprite.SetAnimFactor(-1.0f);
  EXPECT_EQ(sprite.IInternal->animationFactor, 2.0f);
  // The factor is still 2, so the 100 ms frame lasts 50 ms and has changed after 51 ms.
  EXPECT_EQ(DrawAfter(sprite, 51), 1);
}

TEST_F(AnimationTest, OneShotStopsAtItsEndPositionUntilSelectedAgain) {
  // Three frames followed by a flat cell. The one-shot ends on index 3, one past the last frame.
  Tessarix_CSprite& sprite = MakeSprite({"###."});
  ASSERT_EQ(sprite.SetAnim(1, SPRANIM_ONESHOT, 0), 1);
  EXPECT_EQ(sprite.IsFinished(), 0);
  EXPECT_EQ(DrawAfter(sprite, 101), 1);
  EXPECT_EQ(DrawAfter(sprite, 101), 2);
  EXPECT_EQ(DrawAfter(sprite, 101), 3);
  EXPECT_EQ(sprite.IsFinished(), 1);
  clock_.Advance(10000);
  // Once finished, Draw reports an unchanged frame (2) however much time passes.
  EXPECT_EQ(sprite.Draw(nullptr), 2);
  EXPECT_EQ(CurrentFrame(sprite), 3);

  // Selecting the state again restarts the animation at frame 0 and clears IsFinished.
  EXPECT_EQ(sprite.SelectAnim(SPRSTATE_NORMAL), 1);
  EXPECT_EQ(CurrentFrame(sprite), 0);
  EXPECT_EQ(sprite.IsFinished(), 0);
}

TEST_F(AnimationTest, PingPongShowsTheLastFrameTwiceAndASingleFrameStays) {
  Tessarix_CSprite& three = MakeSprite({"###"});
  three.SetAnim(1, SPRANIM_PINGPONG, 0);
  std::vector<int> frames;
  for (int step = 0; step < 10; ++step) frames.push_back(DrawAfter(three, 101));
  // After reaching frame 2, the animation shows it once more before turning back. Frame 0 is shown
  // once at the bottom.
  EXPECT_EQ(frames, (std::vector<int>{1, 2, 2, 1, 0, 1, 2, 2, 1, 0}));

  Tessarix_CSprite& one = MakeSprite({"#.."});
  one.SetAnim(1, SPRANIM_PINGPONG, 0);
  for (int step = 0; step < 4; ++step) EXPECT_EQ(DrawAfter(one, 101), 0);
}

TEST_F(AnimationTest, SelectFrameAcceptsTheEndPositionAndRefusesBeyond) {
  Tessarix_CSprite& sprite = MakeSprite({"###", "##."});
  // SPRSTATE_NORMAL + 1 selects the second row, which has two frames. Index 2 is its end position.
  ASSERT_EQ(sprite.SelectAnim(SPRSTATE_NORMAL + 1), 1);
  EXPECT_EQ(sprite.SelectFrame(2), 1);
  EXPECT_EQ(CurrentFrame(sprite), 2);
  EXPECT_EQ(sprite.SelectFrame(3), 0);
  EXPECT_TRUE(LogContains(" \xB7 [CSpriteEngine::SelectFrame(3)] Error: frame not found in animation 1.\n"));
  // A negative index is also refused, and the frame stays at 2.
  EXPECT_EQ(sprite.SelectFrame(-1), 0);
  EXPECT_EQ(CurrentFrame(sprite), 2);
  EXPECT_EQ(DrawAfter(sprite, 5000), 2) << "the end position of a Loop does not advance either";
}

TEST_F(AnimationTest, SelectAnimFindsTheStateAndCarriesTheEndPositionRule) {
  // Rows of 3, 1 and 3 frames. The LEFT animation has one frame, so its end position is 1.
  Tessarix_CSprite& sprite = MakeSprite({"###", "#..", "###"});
  sprite.SetAnim(2, 0, SPRSTATE_LEFT);
  sprite.SetAnim(3, 0, SPRSTATE_RIGHT);
  sprite.SelectFrame(2);
  ASSERT_EQ(sprite.SelectAnim(SPRSTATE_LEFT), 1);
  EXPECT_EQ(sprite.IInternal->currentAnimation, 1);
  EXPECT_EQ(CurrentFrame(sprite), 1) << "a shorter animation starts at its end position";

  // The third animation's frame is set directly, so keeping it can be told apart from restarting
  // it.
  sprite.IInternal->animations[2].currentFrame = 1;
  ASSERT_EQ(sprite.SelectAnim(SPRSTATE_RIGHT), 1);
  EXPECT_EQ(CurrentFrame(sprite), 1) << "a long enough animation keeps its own frame";

  EXPECT_EQ(sprite.SelectAnim(SPRSTATE_UP), 0);
  EXPECT_TRUE(LogContains(" \xB7 [CSpriteEngine::SelectAnim(16384)] Error: animation not found.\n"));
  // A failed selection leaves the animation selected by the last successful call.
  EXPECT_EQ(sprite.IInternal->currentAnimation, 2);
}

TEST_F(AnimationTest, PausedSpriteIsDrawnWithoutAdvancingAndCatchesUpOnResume) {
  Tessarix_CSprite& sprite = MakeSprite({"###"});
  FillScreen(kGrey);
  sprite.SetPosition(40, 40);
  sprite.Pause();
  clock_.Advance(500);
  // A paused Draw returns 3: the current frame is drawn, but time does not advance it.
  EXPECT_EQ(sprite.Draw(nullptr), 3);
  EXPECT_EQ(CurrentFrame(sprite), 0);
  EXPECT_EQ(RgbAt(Tessarix.screen, 40 + kInside, 40 + kInside), CellColour(0, 0));
  sprite.Resume();
  // 500 ms have passed against a 100 ms frame, so the first Draw after Resume changes the frame
  // and returns 1.
  EXPECT_EQ(sprite.Draw(nullptr), 1);
  EXPECT_EQ(CurrentFrame(sprite), 1);
}

TEST_F(AnimationTest, MovingSpriteIsDrawnBetweenItsLastTwoLogicPositions) {
  Tessarix_CSprite& sprite = MakeSprite({"#"});
  sprite.MoveTo(10, 0);
  Tessarix.IInternal->logicAccumulator = 5.25f;
  sprite.Draw(nullptr);
  // The drawn x is 2 while the logic position is already 10, so Draw uses a position between the
  // two rather than the target.
  EXPECT_EQ(sprite.IInternal->lastDrawn.x, 2);
  EXPECT_EQ(sprite.IInternal->lastDrawn.y, 0);
  EXPECT_EQ(sprite.GetPosX(), 10);

  sprite.SetPosition(5, 5);
  sprite.Draw(nullptr);
  // SetPosition places the sprite outright: with the same accumulator, it is drawn exactly at 5,5.
  EXPECT_EQ(sprite.IInternal->lastDrawn.x, 5);
  EXPECT_EQ(sprite.IInternal->lastDrawn.y, 5);
  EXPECT_EQ(RgbAt(Tessarix.screen, 5 + kInside, 5 + kInside), CellColour(0, 0));
}

TEST_F(AnimationTest, DrawShowsTheCurrentCellWhateverRowItSitsIn) {
  Tessarix_CSprite& sprite = MakeSprite({"###", "###", "###"});
  FillScreen(kGrey);
  sprite.SetPosition(100, 50);
  for (auto [row, column] : {std::pair{2, 1}, {0, 2}, {1, 0}}) {
    // Each row is its own animation, so SelectAnim picks the row and SelectFrame picks the column.
    ASSERT_EQ(sprite.SelectAnim(SPRSTATE_NORMAL + row), 1);
    ASSERT_EQ(sprite.SelectFrame(column), 1);
    sprite.Draw(nullptr);
    EXPECT_EQ(RgbAt(Tessarix.screen, 100 + kInside, 50 + kInside), CellColour(row, column)) << row << "," << column;
    EXPECT_EQ(RgbAt(Tessarix.screen, 100, 50), kGrey) << "key pixels let the screen show through";
  }
}

TEST_F(AnimationTest, ChangingTheColourKeyReachesTheNextDraw) {
  Tessarix_CSprite& sprite = MakeSprite({"#"});
  FillScreen(kGrey);
  // With the key turned off, the corner pixel is drawn in its own colour instead of letting the
  // grey through.
  sprite.SetColorKey(0);
  sprite.Draw(nullptr);
  EXPECT_EQ(RgbAt(Tessarix.screen, 0, 0), 0xFF00FFu);
  sprite.SetColorKey(tsx::test::kKeyRed, tsx::test::kKeyGreen, tsx::test::kKeyBlue);
  sprite.AutoRestore(0);
  FillScreen(kGrey);
  sprite.Draw(nullptr);
  EXPECT_EQ(RgbAt(Tessarix.screen, 0, 0), kGrey);
}

TEST_F(AnimationTest, DrawErasesThePreviousImageWithTheSavedBackground) {
  Tessarix_CSprite& sprite = MakeSprite({"#"});
  FillScreen(kGrey);
  sprite.Draw(nullptr);
  ASSERT_EQ(RgbAt(Tessarix.screen, kInside, kInside), CellColour(0, 0));
  sprite.SetPosition(100, 0);
  sprite.Draw(nullptr);
  // The second Draw first paints the background saved at x 0, so the old image is gone.
  EXPECT_EQ(RgbAt(Tessarix.screen, kInside, kInside), kGrey);
  EXPECT_EQ(RgbAt(Tessarix.screen, 100 + kInside, kInside), CellColour(0, 0));
}

TEST_F(AnimationTest, AutoRestoreTurnedOffAndOnStartsWithAFreshBackground) {
  Tessarix_CSprite& sprite = MakeSprite({"#"});
  FillScreen(kGrey);
  sprite.Draw(nullptr);
  sprite.AutoRestore(0);
  // Turning restoring off drops the saved background.
  EXPECT_EQ(sprite.IInternal->background, nullptr);
  sprite.AutoRestore(1);
  FillScreen(kBlue);
  sprite.SetPosition(100, 0);
  sprite.Draw(nullptr);
  // Turning restoring back on keeps no stale background, so the first Draw after it paints nothing
  // at the old place.
  EXPECT_EQ(RgbAt(Tessarix.screen, kInside, kInside), kBlue) << "the old area is not painted";

  sprite.AutoRestore(0);
  sprite.SetPosition(200, 0);
  sprite.Draw(nullptr);
  EXPECT_EQ(RgbAt(Tessarix.screen, 100 + kInside, kInside), CellColour(0, 0)) << "without restore the image stays";
}

TEST_F(AnimationTest, DrawOntoAnotherSurfaceBlitsThere) {
  Tessarix_CSprite& sprite = MakeSprite({"##"});
  sprite.AutoRestore(0);
  SDL_Surface* canvas = SDL_CreateRGBSurface(SDL_SWSURFACE, 64, 64, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  SDL_FillRect(canvas, nullptr, 0);
  sprite.SelectFrame(1);
  sprite.SetPosition(10, 20);
  // Drawing onto another surface returns 2 like any Draw that keeps its frame. Frame 1 is the
  // second cell of the row.
  EXPECT_EQ(sprite.Draw(canvas), 2);
  EXPECT_EQ(RgbAt(canvas, 10 + kInside, 20 + kInside), CellColour(0, 1));
  SDL_FreeSurface(canvas);
}

TEST_F(AnimationTest, DrawClipsToTheDestinationsClipRectangleOnEverySide) {
  Tessarix_CSprite& sprite = MakeSprite({"##"});
  sprite.AutoRestore(0);
  sprite.SelectFrame(1);
  auto makeCanvas = [] {
    SDL_Surface* canvas = SDL_CreateRGBSurface(SDL_SWSURFACE, 96, 80, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_FillRect(canvas, nullptr, kGrey);
    SDL_Rect clip = {16, 8, 60, 50};
    SDL_SetClipRect(canvas, &clip);
    return canvas;
  };
  // The second cell of the sheet, which is frame 1 selected above.
  SDL_Rect cell = {kCell, 0, kCell, kCell};  // what SDL itself draws, clipped its own way
  const std::pair<int, int> places[] = {{30, 20}, {-20, -20}, {0, 30}, {60, 0}, {70, 40},
                                        {20, 50}, {-40, 10}, {100, 100}, {-32, -32}, {76, 58}};
  for (auto [x, y] : places) {
    SDL_Surface* drawn = makeCanvas();
    SDL_Surface* expected = makeCanvas();
    sprite.SetPosition(x, y);
    sprite.Draw(drawn);
    SDL_Rect target = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    // Fresh rectangles are made each pass, because SDL_UpperBlit writes the clipped result back
    // into its rectangles.
    SDL_Rect source = cell;
    SDL_UpperBlit(sprite.GetSurface(), &source, expected, &target);
    for (int py = 0; py < drawn->h; ++py)
      for (int px = 0; px < drawn->w; ++px)
        ASSERT_EQ(RgbAt(drawn, px, py), RgbAt(expected, px, py)) << "sprite at " << x << "," << y << " pixel " << px << "," << py;
    SDL_FreeSurface(drawn);
    SDL_FreeSurface(expected);
  }
}

TEST_F(AnimationTest, DrawOntoALockedSurfaceLeavesItAsSDLWould) {
  Tessarix_CSprite& sprite = MakeSprite({"#"});
  sprite.AutoRestore(0);
  SDL_Surface* canvas = SDL_CreateRGBSurface(SDL_SWSURFACE, 64, 64, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  SDL_FillRect(canvas, nullptr, kGrey);
  SDL_LockSurface(canvas);
  sprite.Draw(canvas);
  SDL_UnlockSurface(canvas);
  // The Draw made while the canvas was locked left the canvas unchanged. The Draw after unlocking
  // shows the cell.
  EXPECT_EQ(RgbAt(canvas, kInside, kInside), kGrey);
  sprite.Draw(canvas);
  EXPECT_EQ(RgbAt(canvas, kInside, kInside), CellColour(0, 0));
  SDL_FreeSurface(canvas);
}

TEST_F(AnimationTest, LostVideoMemorySheetIsRepairedFromItsBackup) {
  // Recovery is on only while the sprite is created, which is when the sprite's backup of its
  // sheet is made.
  Tessarix.iAutoSurfRecovery = 1;
  Tessarix_CSprite& sprite = MakeSprite({"#"});
  Tessarix.iAutoSurfRecovery = 0;
  SDL_Surface* sheet = sprite.GetSurface();
  sheet->flags |= SDL_HWSURFACE;  // drawn straight from the sheet, as from video memory
  SDL_FillRect(sheet, nullptr, 0);  // what the driver left of it

  // The counter is static so that the captureless lambda, which must convert to a plain function
  // pointer, can reach it.
  static int calls;
  calls = 0;
  {
    tsx::test::ScopedHook<tsx::recovery::BlitFunction> losingBlit(
        tsx::sprite::sheetBlit, [](SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect) {
          // The first blit reports the surface as lost. Later blits go to SDL.
          return ++calls == 1 ? tsx::recovery::kSurfaceLost : SDL_UpperBlit(src, srcrect, dst, dstrect);
        });
    FillScreen(kGrey);
    sprite.SetPosition(20, 20);
    sprite.Draw(nullptr);
  }
  sheet->flags &= ~SDL_HWSURFACE;

  // Two calls: the failed blit and the retry made after the sheet was restored.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(RgbAt(Tessarix.screen, 20 + kInside, 20 + kInside), CellColour(0, 0));
  EXPECT_TRUE(LogContains(" \xB7 [Tessarix_Blit()] Info: lost surface was restored.\n"));
}

// Cells are addressed with SDL's 16-bit coordinates: a sheet taller than they reach is refused
// as packages refuse it, and the tallest sheet allowed still draws its last row.
TEST_F(AnimationTest, SheetsBeyondCellCoordinatesAreRefusedAndTheTallestAllowedDrawsItsLastRow) {
  const struct {
    int width, height;
    int animations;  // 0: refused
  } cases[] = {{8, 40000, 0}, {8, 32760, 4095}};
  for (const auto& each : cases) {
    SDL_Surface* sheet = SDL_CreateRGBSurface(SDL_SWSURFACE, each.width, each.height, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    ASSERT_NE(sheet, nullptr);
    SDL_FillRect(sheet, nullptr, 0x0000FF);
    SDL_Rect lastRow = {0, static_cast<Sint16>(each.height - 8), 8, 8};
    // The last row of the accepted sheet is painted green so that drawing it can be checked.
    if (each.animations) SDL_FillRect(sheet, &lastRow, 0x00FF00);
    Tessarix_CSprite sprite;
    EXPECT_EQ(sprite.Create(sheet, "tall", 8, 8), each.animations) << each.width << "x" << each.height;
    SDL_FreeSurface(sheet);
    FillScreen(kGrey);
    if (!each.animations) {
      EXPECT_TRUE(LogContains(" \xB7 [CSprite::Create('tall',8,8)] Error: sprite surface is taller than 32767 pixels.\n"));
      // A refused sprite selects nothing and draws nothing.
      EXPECT_EQ(sprite.SelectAnim(SPRSTATE_NORMAL + 4100), 0);
      EXPECT_EQ(sprite.Draw(nullptr), 0);
      continue;
    }
    ASSERT_EQ(sprite.SelectAnim(SPRSTATE_NORMAL + each.animations - 1), 1);
    sprite.Draw(nullptr);
    // The sprite is drawn at (0,0), so (4,4) lies inside the green last row.
    EXPECT_EQ(RgbAt(Tessarix.screen, 4, 4), 0x00FF00u);
  }
}

// A game may recolour, key or paint into the sheet it was given: the next Draw of the sprite
// and of its slaves shows what the sheet holds now.
TEST_F(AnimationTest, ChangesMadeToTheSheetAfterDrawingShowAtTheNextDraw) {
  Tessarix_CSprite& master = MakeSprite({"#"}, "master");
  Tessarix_CSprite& slave = MakeSlaveBeside(master);
  FillScreen(kGrey);
  master.Draw(nullptr);
  slave.Draw(nullptr);
  ASSERT_EQ(RgbAt(Tessarix.screen, kInside, kInside), CellColour(0, 0));

  SDL_Surface* sheet = master.GetSurface();
  SDL_FillRect(sheet, nullptr, SDL_MapRGB(sheet->format, 0, 255, 0));
  master.Draw(nullptr);
  slave.Draw(nullptr);
  // The fill also replaced the key pixels, so even x 0 and x 40, the cells' corners, show green
  // for both sprites.
  for (int x : {0, kInside, 40, 40 + kInside}) EXPECT_EQ(RgbAt(Tessarix.screen, x, kInside), 0x00FF00u) << x;

  // Keying green on the sheet itself makes both sprites fully transparent at the next draw.
  SDL_SetColorKey(sheet, SDL_SRCCOLORKEY, SDL_MapRGB(sheet->format, 0, 255, 0));
  FillScreen(kGrey);
  master.Draw(nullptr);
  slave.Draw(nullptr);
  for (int x : {kInside, 40 + kInside}) EXPECT_EQ(RgbAt(Tessarix.screen, x, kInside), kGrey) << x;
}

// A sheet given back after the game recoloured it draws from cached cells again, for the
// master and its slaves alike, and the cells show the new colours.
TEST_F(AnimationTest, ASheetGivenBackDrawsFromCachedCellsWithTheChangesMade) {
  Tessarix_CSprite& master = MakeSprite({"#"}, "master");
  Tessarix_CSprite& slave = MakeSlaveBeside(master);
  SDL_Surface* sheet = master.GetSurface();
  SDL_FillRect(sheet, nullptr, SDL_MapRGB(sheet->format, 0, 255, 0));
  // Giving the sheet back after changing it makes both sprites draw from cells other than the
  // sheet, and those cells hold the new colour.
  master.ReturnSurface();
  FillScreen(kGrey);
  master.Draw(nullptr);
  slave.Draw(nullptr);
  for (int x : {kInside, 40 + kInside}) EXPECT_EQ(RgbAt(Tessarix.screen, x, kInside), 0x00FF00u) << x;
  for (Tessarix_CSprite* sprite : {&master, &slave}) {
    EXPECT_NE(sprite->IInternal->frameSurface, nullptr);
    EXPECT_NE(sprite->IInternal->frameSurface, sheet) << "still drawn straight from the sheet";
  }
  Tessarix_CSprite empty;
  empty.ReturnSurface();  // nothing to give back
  EXPECT_EQ(empty.GetSurface(), nullptr);
}

TEST_F(AnimationTest, SpritesCollideOnlyWhereBothHaveSolidPixels) {
  Tessarix_CSprite& first = MakeSprite({"#"}, "a");
  Tessarix_CSprite& second = MakeSprite({"#"}, "b");
  // Solid squares cover x 2..29 of each cell: 30 apart they overlap only in key pixels.
  first.SetPosition(0, 0);
  // The images cover x 0..31 and 30..61, sharing only columns 30 and 31, which are key pixels in
  // both. The calls with 27 bring the images three pixels closer, so that their solid squares
  // meet.
  second.SetPosition(30, 0);
  first.Draw(nullptr);
  second.Draw(nullptr);
  EXPECT_EQ(first.Collision(&second, -1, -1, -1, -1, 0), 0);
  EXPECT_EQ(first.Collision(&second, 27, 0, -1, -1, 0), 1);
  EXPECT_EQ(first.Collision(&second, 27, 40, 0, 0, 0), 0);
  EXPECT_EQ(first.Collision(nullptr, 0, 0, 0, 0, 0), 0);

  SDL_Surface* wall = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  SDL_FillRect(wall, nullptr, 0x123456);
  SDL_Rect at = {28, 10, 8, 8};
  // The wall spans x 28..35 and meets solid columns 28 and 29. Moved to x 30, it touches only key
  // pixels.
  EXPECT_EQ(first.Collision(wall, &at, -1, -1, 0), 1);
  at.x = 30;
  EXPECT_EQ(first.Collision(wall, &at, -1, -1, 0), 0);
  // Without a rectangle for the wall, there is no collision.
  EXPECT_EQ(first.Collision(wall, nullptr, -1, -1, 0), 0);
  SDL_FreeSurface(wall);
}

TEST_F(AnimationTest, CollisionUsesTheCurrentFrameCell) {
  Tessarix_CSprite& sprite = MakeSprite({"#."});
  SDL_Surface* dot = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  SDL_FillRect(dot, nullptr, 0x123456);
  SDL_Rect at = {10, 10, 1, 1};
  // The one-pixel dot at (10,10) lies inside frame 0's solid square.
  EXPECT_EQ(sprite.Collision(dot, &at, 0, 0, 0), 1);
  sprite.SelectFrame(1);  // the end position: the flat cell after the only frame
  EXPECT_EQ(sprite.Collision(dot, &at, 0, 0, 0), 0);
  SDL_FreeSurface(dot);
}

TEST_F(AnimationTest, InfoDescribesTheSpriteAndEveryAnimation) {
  Tessarix_CSprite& sprite = MakeSprite({"##", "#."});
  sprite.SetAnim(2, SPRANIM_PINGPONG, SPRSTATE_DOWNLEFT + 4);
  sprite.SetFrame(2, 1, 250);
  sprite.SetPosition(7, 9);
  sprite.Info();
  const std::string log = LogText();
  // The colour key is printed as a number, so it is read from the sheet rather than assumed.
  const Uint32 key = sprite.GetSurface()->format->colorkey;
  for (const std::string& line : {
           std::string("\n \xB7 Sprite information of 'hero':\n"),
           std::string("      -> Surface of 16 Kb located at system memory\n"),
           std::string("      -> AutoRestore: On  -  Sprite type: Master\n"),
           std::string("      -> Frame size: 32x32  - Color depth: 32bits -  Position: (7,9)\n"),
           std::string("      -> LastTime: 0  -  Alpha: disabled  - Colorkey: ") + std::to_string(key) + "\n",
           std::string("      -> Number of animations: 2  -  Current animation: 1\n"),
           std::string("      -> State animation Normal(1) - Type Loop\n"),
           std::string("         \xB7 Status: 32768  -  Number of frames: 2  -  Current frame: 0\n"),
           std::string("      -> State animation DownLeft(5) - Type Ping-Pong\n"),
           std::string("         \xB7 Status: 260  -  Number of frames: 1  -  Current frame: 0\n"),
           std::string("         \xB7 Frame 1  -  Long 250 ms \n"),
       })
    EXPECT_TRUE(log.find(line) != std::string::npos) << line;

  // 0x0300 is 768, the state that Info reports as unknown.
  sprite.SetAnim(1, 0, 0x0300);
  sprite.Info();
  EXPECT_TRUE(LogContains("  \xB7 [CSpriteEngine::Info()] unknown state 768.\n"));
}

TEST_F(AnimationTest, SpriteDrawnOverTheCursorLeavesNoTraceOfEither) {
  constexpr Uint32 kWhite = 0xFFFFFF;
  FillScreen(kGrey);
  ICursor->Init();
  ICursor->SetSmooth(0);
  SDL_Surface* arrow = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  SDL_FillRect(arrow, nullptr, SDL_MapRGB(arrow->format, 255, 255, 255));
  SDL_Rect corner = {0, 0, 1, 1};
  // The arrow's top-left pixel becomes 0, leaving a white area that covers (102,102) when the
  // mouse is at 100,100.
  SDL_FillRect(arrow, &corner, 0);  // the top-left pixel becomes the key
  const char slot = ICursor->Create(arrow, 0);
  SDL_FreeSurface(arrow);
  ASSERT_GE(slot, 0);
  SDL_WarpMouse(100, 100);
  Tessarix.Update(nullptr);  // a logic frame samples the mouse
  ICursor->Select(slot);
  Tessarix.Update(nullptr);  // the frame draws the cursor
  ASSERT_EQ(RgbAt(Tessarix.screen, 102, 102), kWhite);

  Tessarix_CSprite& sprite = MakeSprite({"#"});
  sprite.SetPosition(96, 96);
  // The sprite covers 96..127, so it paints over the cursor pixel at 102,102.
  sprite.Draw(nullptr);
  EXPECT_EQ(RgbAt(Tessarix.screen, 102, 102), CellColour(0, 0)) << "the sprite is drawn over the cursor";
  Tessarix.Update(nullptr);
  EXPECT_EQ(RgbAt(Tessarix.screen, 102, 102), kWhite) << "the cursor comes back on top";

  SDL_WarpMouse(300, 300);
  Tessarix.Update(nullptr);
  // The background the cursor saved was taken after the sprite was drawn, so moving the cursor
  // uncovers the sprite.
  EXPECT_EQ(RgbAt(Tessarix.screen, 102, 102), CellColour(0, 0)) << "what it uncovers is the sprite";

  sprite.SetPosition(200, 10);
  sprite.Draw(nullptr);
  // The sprite's background was saved while the cursor was on screen, yet moving the sprite leaves
  // grey, not a copy of the arrow.
  EXPECT_EQ(RgbAt(Tessarix.screen, 102, 102), kGrey) << "and the sprite's old place is clean";
  EXPECT_EQ(RgbAt(Tessarix.screen, 302, 302), kWhite);
  ICursor->Close();
}
