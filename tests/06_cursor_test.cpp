// Software cursor: placement, smoothing, clipping, slots, showing and hiding, and the
// cooperation that keeps the cursor out of everything the game draws on the screen.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "internal/cursor_guard.h"
#include "tsx_test.h"

using tsx::test::EngineTest;
using tsx::test::LogContains;
using tsx::test::LogText;

namespace {

// Tests the software cursor against a shadow surface: everything the test draws goes both to the
// screen and to the shadow copy, so any pixel that differs outside the cursor's green body is a
// trace the cursor left. The fixture starts the cursor with smoothing off and paints a background
// pattern on both surfaces. Tests build 32x32 cursors, warp the mouse, and run Update so the
// engine samples the mouse and draws the cursor; they then find the cursor by scanning for its
// green body. The tests cover placement for each hotspot type, smoothing by the logic-time
// fraction, clipping, slot limits and refusals, loading from bitmap and package files, and the
// order in which interfaces are created and deleted. kCursorSide is the side of every cursor made
// here.
constexpr int kCursorSide = 32;

// Moves the mouse the way a player would; the next logic frame samples it.
void MoveMouse(int x, int y) { SDL_WarpMouse(static_cast<Uint16>(x), static_cast<Uint16>(y)); }

class Cursor : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The colours are mapped once through the screen format, so they can be compared directly with
    // the raw values GetPixel returns.
    screen_ = Tessarix.screen;
    red_ = SDL_MapRGB(screen_->format, 255, 0, 0);
    green_ = SDL_MapRGB(screen_->format, 0, 255, 0);
    magenta_ = SDL_MapRGB(screen_->format, 255, 0, 255);
    blue_ = SDL_MapRGB(screen_->format, 0, 0, 255);
    // The shadow surface matches the screen's size and colour masks, so the same fill colours give
    // equal raw pixels in both.
    shadow_ = SDL_CreateRGBSurface(SDL_SWSURFACE, screen_->w, screen_->h, 32, screen_->format->Rmask,
                                   screen_->format->Gmask, screen_->format->Bmask, 0);
    ICursor->Init();  // hides SDL's own pointer first, which puts back what it covered
    // With smoothing off, the cursor is drawn exactly at the mouse position sampled in the last
    // frame.
    ICursor->SetSmooth(0);
    PaintGameBackground();
  }
  void TearDown() override {
    SDL_FreeSurface(shadow_);
    EngineTest::TearDown();
  }

  // A 32x32 cursor: a green body with a one-pixel magenta frame (the top-left pixel, so the key).
  SDL_Surface* MakeCursorImage(int bits = 32) {
    // The masks are fixed and the depth comes from bits; 24 is used for the bitmap test. The
    // magenta fill leaves a one-pixel frame around a 30x30 green body.
    SDL_Surface* image = SDL_CreateRGBSurface(SDL_SWSURFACE, kCursorSide, kCursorSide, bits, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_FillRect(image, nullptr, SDL_MapRGB(image->format, 255, 0, 255));
    SDL_Rect body = {1, 1, kCursorSide - 2, kCursorSide - 2};
    SDL_FillRect(image, &body, SDL_MapRGB(image->format, 0, 255, 0));
    return image;
  }

  char CreateCursor(char type = TSX_CURSOR_NORMAL) {
    SDL_Surface* image = MakeCursorImage();
    // The source image is freed as soon as Create returns, yet later tests still see the cursor
    // drawn.
    const char slot = ICursor->Create(image, type);
    SDL_FreeSurface(image);
    return slot;
  }

  // A pattern no cursor colour appears in, drawn on the screen and in the shadow copy.
  void PaintGameBackground() {
    // Colours are set per 8x8 cell. Red is x / 3 (at most 213 at x 639), green is y / 2 (at most
    // 239) and blue is 40 + (x + y) % 100 (at most 139). No channel reaches 255, so neither green
    // nor magenta ever appears in the pattern.
    for (int y = 0; y < screen_->h; y += 8)
      for (int x = 0; x < screen_->w; x += 8) {
        SDL_Rect cell = {static_cast<Sint16>(x), static_cast<Sint16>(y), 8, 8};
        const Uint32 color = SDL_MapRGB(screen_->format, Uint8(x / 3), Uint8(y / 2), Uint8(40 + (x + y) % 100));
        SDL_FillRect(screen_, &cell, color);
        SDL_FillRect(shadow_, &cell, color);
      }
  }

  // Draws an image the way game code does (through the engine's blit) and in the shadow copy.
  void GameBlit(SDL_Surface* image, SDL_Rect* source, int x, int y) {
    // A destination with only a position, as games write it. The shadow copy gets its own rect
    // because an SDL blit writes the clipped rectangle back into its destination.
    SDL_Rect onScreen = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    SDL_Rect inShadow = onScreen;
    // Only the engine's blit deals with the cursor; the shadow copy uses a plain SDL blit.
    Tessarix.Blit(image, source, screen_, &onScreen);
    SDL_UpperBlit(image, source, shadow_, &inShadow);
  }

  // Runs one logic frame and one render frame.
  void Frame() {
    Tessarix.Update(nullptr);
  }

  Uint32 ScreenPixel(int x, int y) { return IPrimitives->GetPixel(screen_, x, y, 1); }
  Uint32 ShadowPixel(int x, int y) { return IPrimitives->GetPixel(shadow_, x, y, 1); }

  // Bounding box of the cursor's green body on the screen; w = 0 when none is visible.
  SDL_Rect VisibleBody() {
    // The box starts inverted, so right stays -1 when no green pixel is found.
    int left = screen_->w, top = screen_->h, right = -1, bottom = -1;
    for (int y = 0; y < screen_->h; ++y)
      for (int x = 0; x < screen_->w; ++x)
        if (ScreenPixel(x, y) == green_) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    if (right < 0) return SDL_Rect{0, 0, 0, 0};
    return SDL_Rect{Sint16(left), Sint16(top), Uint16(right - left + 1), Uint16(bottom - top + 1)};
  }

  // Pixels that differ from what the game drew, outside the cursor body at `body`.
  int TracesOutside(const SDL_Rect& body) {
    int traces = 0;
    for (int y = 0; y < screen_->h; ++y)
      for (int x = 0; x < screen_->w; ++x) {
        // A body with w 0 excludes nothing, so the whole screen is compared.
        const bool inBody = body.w && x >= body.x && x < body.x + body.w && y >= body.y && y < body.y + body.h;
        if (!inBody && ScreenPixel(x, y) != ShadowPixel(x, y)) ++traces;
      }
    return traces;
  }

  SDL_Surface* screen_ = nullptr;
  SDL_Surface* shadow_ = nullptr;
  Uint32 red_ = 0, green_ = 0, magenta_ = 0, blue_ = 0;
};

// A body drawn for a 32x32 cursor whose top-left corner lands at (x, y).
SDL_Rect BodyAt(int x, int y) { return SDL_Rect{Sint16(x + 1), Sint16(y + 1), kCursorSide - 2, kCursorSide - 2}; }

// SDL_Rect has no equality operator, so the fields are compared one by one.
void ExpectRect(const SDL_Rect& actual, const SDL_Rect& expected) {
  EXPECT_EQ(actual.x, expected.x);
  EXPECT_EQ(actual.y, expected.y);
  EXPECT_EQ(actual.w, expected.w);
  EXPECT_EQ(actual.h, expected.h);
}

}  // namespace

// The first frame after Init finds the mouse at the centre of the 640x480 screen, and SDL's own
// pointer stays disabled until Close turns it back on.
TEST_F(Cursor, InitCentresTheMouseAndClipsToTheScreenWithAutoRestoreOn) {
  Frame();
  EXPECT_EQ(Tessarix.mouse_x, 320);
  EXPECT_EQ(Tessarix.mouse_y, 240);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  ICursor->Select(CreateCursor());
  ICursor->Info();
  const std::string log = LogText();
  EXPECT_NE(log.find("      -> Number of loaded cursors: 1 - Auto Restore: on - Smooth movement: off\n"), std::string::npos);
  EXPECT_NE(log.find("      -> Current cursor: '0' - Visible mode - Clip region: (0,0) to (640,480)\n"), std::string::npos);
  EXPECT_NE(log.find("          + Cursor size: 32x32 - Type: Normal - Color depth: 32bits\n"), std::string::npos);
  char keyLine[64];
  // The colorkey is printed as the mapped value of magenta, the top-left pixel of the image.
  std::snprintf(keyLine, sizeof keyLine, "          + Alpha: disabled - Colorkey: %d\n", static_cast<int>(magenta_));
  EXPECT_NE(log.find(keyLine), std::string::npos);
  ICursor->Close();
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

// Expected top-left corners for a mouse at (100, 100): the X and Y hotspots shift by the full 32
// (to 68), and centre shifts by 16 (to 84). The unknown type 9 is placed like centre. Each case
// repaints the background, so the last case's cursor can't be mistaken for the current one.
TEST_F(Cursor, HotSpotTypePlacesTheImageAroundTheMouse) {
  struct Case {
    char type;
    int x, y;
  } const cases[] = {{TSX_CURSOR_NORMAL, 100, 100}, {TSX_CURSOR_HOTSPOT_X, 68, 100}, {TSX_CURSOR_HOTSPOT_Y, 100, 68},
                     {TSX_CURSOR_HOTSPOT_XY, 68, 68}, {TSX_CURSOR_CENTER, 84, 84},   {9, 84, 84}};
  MoveMouse(100, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << int(c.type));
    PaintGameBackground();
    const char slot = CreateCursor(c.type);
    ICursor->Select(slot);
    Frame();
    ExpectRect(VisibleBody(), BodyAt(c.x, c.y));
    ICursor->Hide();
    ICursor->Delete(slot);
  }
}

TEST_F(Cursor, SmoothMovementInterpolatesBetweenLogicFramesByTheLogicTimeFraction) {
  ICursor->SetSmooth(1);
  ICursor->Select(CreateCursor());
  // At 20 logic frames per second, one frame lasts 50 ms.
  ITimeSystem->SetRate(0, 20);
  MoveMouse(0, 0);
  clock_.Advance(50);  // one logic frame due: the mouse is sampled at (0, 0)
  // Update is called again and again until it returns nonzero, so the advanced time is used up
  // before anything is checked.
  while (Tessarix.Update(nullptr) == 0) {
  }
  MoveMouse(10, 20);
  // 75 ms is 1.5 frames. One frame samples (10, 20), the fraction left is 0.5, and the cursor is
  // drawn halfway from (0, 0), at (5, 10).
  clock_.Advance(75);  // one and a half logic frames: one runs, the logic time ends on .5
  while (Tessarix.Update(nullptr) == 0) {
  }
  EXPECT_NEAR(Tessarix.GetLogicTime() - std::floor(Tessarix.GetLogicTime()), 0.5f, 1e-4f);
  ExpectRect(VisibleBody(), BodyAt(5, 10));
}

TEST_F(Cursor, ClipRegionKeepsTheEnginesMousePositionInside) {
  ICursor->Select(CreateCursor());
  // The clip region limits x and y to 100 to 200, so the mouse at (50, 300) is clamped to (100,
  // 200). The engine's mouse_x and mouse_y hold the clamped values too.
  ICursor->ClipRegion(100, 100, 200, 200);
  MoveMouse(50, 300);
  Frame();
  EXPECT_EQ(Tessarix.mouse_x, 100);
  EXPECT_EQ(Tessarix.mouse_y, 200);
  ExpectRect(VisibleBody(), BodyAt(100, 200));
}

TEST_F(Cursor, DrawingUnderTheCursorLeavesNoTrace) {
  ICursor->Select(CreateCursor());
  MoveMouse(100, 100);
  Frame();
  ExpectRect(VisibleBody(), BodyAt(100, 100));
  EXPECT_EQ(TracesOutside(BodyAt(100, 100)), 0);

  // Moving restores what was under the cursor.
  MoveMouse(300, 200);
  Frame();
  ExpectRect(VisibleBody(), BodyAt(300, 200));
  EXPECT_EQ(TracesOutside(BodyAt(300, 200)), 0);

  // A sprite blitted over the cursor with a position-only destination, as games write it.
  SDL_Surface* sprite = SDL_CreateRGBSurface(SDL_SWSURFACE, 40, 40, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  SDL_FillRect(sprite, nullptr, blue_);
  // The 40x40 sprite at (290, 190) covers the cursor at (300, 200). The engine's blit takes the
  // cursor off first, so no green is left and the whole screen matches the shadow copy. The next
  // frame draws the cursor again.
  GameBlit(sprite, nullptr, 290, 190);
  EXPECT_EQ(VisibleBody().w, 0) << "the cursor is taken off before the sprite lands";
  EXPECT_EQ(TracesOutside(SDL_Rect{}), 0);
  Frame();
  ExpectRect(VisibleBody(), BodyAt(300, 200));

  // A part of a sheet blitted over the cursor's corner, then an outline through it.
  SDL_Rect part = {0, 0, 8, 8};
  // The 8x8 part at (328, 228) overlaps the cursor image, which spans 300 to 331, at its
  // bottom-right corner. The drawn rectangle then crosses the cursor as well.
  GameBlit(sprite, &part, 328, 228);
  IPrimitives->Rect(screen_, 305, 400, 205, 210, red_);
  IPrimitives->Rect(shadow_, 305, 400, 205, 210, red_);
  EXPECT_EQ(TracesOutside(SDL_Rect{}), 0);
  Frame();

  // Moving away leaves exactly the game's picture behind, even where the game's picture
  // holds the cursor's transparent colour.
  SDL_FillRect(sprite, nullptr, magenta_);
  GameBlit(sprite, nullptr, 495, 395);
  MoveMouse(500, 400);
  Frame();
  ExpectRect(VisibleBody(), BodyAt(500, 400));
  EXPECT_EQ(TracesOutside(BodyAt(500, 400)), 0);
  MoveMouse(10, 10);
  Frame();
  EXPECT_EQ(TracesOutside(BodyAt(10, 10)), 0);
  SDL_FreeSurface(sprite);
}

TEST_F(Cursor, RedrawingTheWholeScreenThroughTheEngineTakesTheCursorAlong) {
  ICursor->Select(CreateCursor());
  MoveMouse(100, 100);
  Frame();
  SDL_Surface* backdrop = SDL_CreateRGBSurface(SDL_SWSURFACE, screen_->w, screen_->h, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  SDL_FillRect(backdrop, nullptr, SDL_MapRGB(backdrop->format, 10, 20, 30));
  // A null destination covers the whole screen. The blit returns 0 and takes the cursor off, and
  // the next frame redraws it at the same place.
  EXPECT_EQ(Tessarix.Blit(backdrop, nullptr, screen_, nullptr), 0);
  SDL_UpperBlit(backdrop, nullptr, shadow_, nullptr);
  EXPECT_EQ(VisibleBody().w, 0);
  Frame();
  ExpectRect(VisibleBody(), BodyAt(100, 100));
  MoveMouse(200, 150);
  Frame();
  EXPECT_EQ(TracesOutside(BodyAt(200, 150)), 0);
  SDL_FreeSurface(backdrop);
}

TEST_F(Cursor, DrawingElsewhereOrOffScreenLeavesTheCursorAlone) {
  ICursor->Select(CreateCursor());
  MoveMouse(100, 100);
  Frame();
  SDL_Rect away = {400, 300, 10, 10};
  // RestoreBG returns whether the rectangle touches the cursor. The image covers 100 to 131, so
  // (400, 300) misses it and (131, 131) hits it. CopyBG then saves the background under the cursor
  // again.
  EXPECT_EQ(ICursor->RestoreBG(&away), 0);
  SDL_Rect touching = {131, 131, 5, 5};  // the cursor's last pixel
  EXPECT_EQ(ICursor->RestoreBG(&touching), 1);
  ICursor->CopyBG();
  {
    // A guard for a surface other than the screen doesn't hide the cursor, so Hid reports false
    // and the cursor stays drawn.
    tsx::CursorGuard offScreen(shadow_, nullptr);
    EXPECT_FALSE(offScreen.Hid());
  }
  Frame();
  ExpectRect(VisibleBody(), BodyAt(100, 100));
}

TEST_F(Cursor, SlotsHoldTwentyCursorsAndRefuseEightBitImages) {
  // There are 20 slots, 0 to 19. The 21st Create fails, and a deleted slot is handed out again.
  for (int slot = 0; slot < 20; ++slot) EXPECT_EQ(CreateCursor(), slot);
  EXPECT_EQ(CreateCursor(), -1);
  ICursor->Delete(7);
  EXPECT_EQ(CreateCursor(), 7);

  SDL_Surface* eightBit = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 8, 0, 0, 0, 0);
  // Slot 3 is freed first, so the 8-bit refusal is about the image's depth, not about running out
  // of slots.
  ICursor->Delete(3);
  EXPECT_EQ(ICursor->Create(eightBit, 2), -1);
  char expected[160];
  std::snprintf(expected, sizeof expected,
                " \xB7 [ICursor->Create(0x%x,2)] Warning: 8bits surface loaded is not supported to create a cursor.\n",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(eightBit)));
  EXPECT_TRUE(LogContains(expected));
  EXPECT_EQ(ICursor->Create(static_cast<SDL_Surface*>(nullptr), 0), -1);
  SDL_FreeSurface(eightBit);
  EXPECT_TRUE(LogContains(" \xB7 [ICursor->Delete(7)] Info: cursor deleted.\n"));
}

TEST_F(Cursor, SelectingTheCurrentOrAnEmptySlotChangesNothing) {
  const char first = CreateCursor();
  ICursor->Select(first);
  MoveMouse(100, 100);
  Frame();
  // Selecting the current cursor, the empty slot 5 or the out-of-range 25 leaves cursor 0
  // selected, visible and free of traces.
  ICursor->Select(first);
  ICursor->Select(5);
  ICursor->Select(25);
  ICursor->Info();
  EXPECT_TRUE(LogContains("Current cursor: '0' - Visible mode"));
  Frame();
  ExpectRect(VisibleBody(), BodyAt(100, 100));
  EXPECT_EQ(TracesOutside(BodyAt(100, 100)), 0);
}

TEST_F(Cursor, SwitchingCursorsAndTypesRemovesTheOldImage) {
  const char first = CreateCursor();
  const char second = CreateCursor(TSX_CURSOR_CENTER);
  ICursor->Select(first);
  MoveMouse(100, 100);
  // The first cursor is drawn at (100, 100). After switching, the centre cursor lands at 84 and
  // then, as HOTSPOT_XY, at 68; each time the old image leaves no trace.
  Frame();
  ICursor->Select(second);
  Frame();
  ExpectRect(VisibleBody(), BodyAt(84, 84));
  EXPECT_EQ(TracesOutside(BodyAt(84, 84)), 0);
  ICursor->ChangeType(second, TSX_CURSOR_HOTSPOT_XY);
  Frame();
  ExpectRect(VisibleBody(), BodyAt(68, 68));
  EXPECT_EQ(TracesOutside(BodyAt(68, 68)), 0);
}

TEST_F(Cursor, HideKeepsTheLastImageAndUpdateThenDrawsNothing) {
  ICursor->Select(CreateCursor());
  MoveMouse(100, 100);
  Frame();
  // After Hide, the last image stays on the screen while the mouse moves. RestoreBG returns 0
  // because nothing is drawn.
  ICursor->Hide();
  MoveMouse(300, 300);
  Frame();
  ExpectRect(VisibleBody(), BodyAt(100, 100));
  EXPECT_EQ(ICursor->RestoreBG(nullptr), 0);

  // The game draws over the old image; showing again saves the new picture, not the old one.
  PaintGameBackground();
  // Show after the repaint saves the new picture, so moving away later puts back the repainted
  // background.
  ICursor->Show();
  Frame();
  ExpectRect(VisibleBody(), BodyAt(300, 300));
  MoveMouse(10, 10);
  Frame();
  EXPECT_EQ(TracesOutside(BodyAt(10, 10)), 0);
}

TEST_F(Cursor, WithoutAutoRestoreTheCursorIsDrawnEveryFrameAndNothingIsRestored) {
  // With auto-restore off, RestoreBG does nothing, and the cursor is drawn again in every frame
  // over whatever the game painted.
  ICursor->AutoRestore(0);
  ICursor->Select(CreateCursor());
  MoveMouse(100, 100);
  Frame();
  ExpectRect(VisibleBody(), BodyAt(100, 100));
  PaintGameBackground();  // a double-buffered game redraws everything
  EXPECT_EQ(ICursor->RestoreBG(nullptr), 0);
  Frame();
  ExpectRect(VisibleBody(), BodyAt(100, 100));
}

// Once the selected cursor is deleted, the calls that follow have no cursor to act on. The test
// has no expectations: it only runs them.
TEST_F(Cursor, DeletingTheSelectedCursorLeavesNoneAndDrawingGoesOn) {
  const char slot = CreateCursor();
  ICursor->Select(slot);
  Frame();
  ICursor->Delete(slot);
  EXPECT_EQ(ICursor->RestoreBG(nullptr), 0);
  ICursor->CopyBG();
  ICursor->ChangeType(slot, 3);
  Frame();
  SDL_Surface* sprite = MakeCursorImage();
  GameBlit(sprite, nullptr, 320, 240);
  SDL_FreeSurface(sprite);
}

TEST_F(Cursor, DeletingTheVisibleSelectedCursorTakesItsImageOffTheScreen) {
  const char doomed = CreateCursor();
  const char next = CreateCursor();
  ICursor->Select(doomed);
  MoveMouse(100, 100);
  Frame();
  ASSERT_EQ(VisibleBody().w, kCursorSide - 2);
  // Deleting the visible, selected cursor puts back the picture under it at once, so the whole
  // screen matches the shadow copy again.
  ICursor->Delete(doomed);
  EXPECT_EQ(TracesOutside(SDL_Rect{0, 0, 0, 0}), 0) << "the screen is the game's image again";
  ICursor->Select(next);
  MoveMouse(300, 200);
  Frame();
  ExpectRect(VisibleBody(), BodyAt(300, 200));
  EXPECT_EQ(TracesOutside(BodyAt(300, 200)), 0);
}

TEST_F(Cursor, ImagesWithoutPixelsAreRefusedWithoutTakingASlot) {
  // Surfaces with zero width, zero height or both are refused with an error. Slot 0 is still free
  // afterwards.
  for (const auto& size : {std::pair{0, 16}, {16, 0}, {0, 0}}) {
    SDL_Surface* empty = SDL_CreateRGBSurface(SDL_SWSURFACE, size.first, size.second, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(ICursor->Create(empty, 1), -1) << size.first << "x" << size.second;
    char expected[120];
    std::snprintf(expected, sizeof expected, " \xB7 [ICursor->Create(0x%x,1)] Error: cursor surface has no pixels.\n",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(empty)));
    EXPECT_TRUE(LogContains(expected)) << expected;
    SDL_FreeSurface(empty);
  }
  EXPECT_EQ(CreateCursor(), 0);
}

TEST_F(Cursor, CursorFromABitmapUsesItsTopLeftPixelAsTransparentColour) {
  SDL_Surface* image = MakeCursorImage(24);
  ASSERT_EQ(SDL_SaveBMP(image, "arrow.bmp"), 0);
  SDL_FreeSurface(image);
  // The frame pixel at (200, 100) equals the background because the top-left pixel became the
  // colorkey. The body starts at (201, 101).
  const char slot = ICursor->Create("arrow.bmp", TSX_CURSOR_NORMAL);
  ASSERT_EQ(slot, 0);
  ICursor->Select(slot);
  MoveMouse(200, 100);
  Frame();
  ExpectRect(VisibleBody(), BodyAt(200, 100));
  EXPECT_EQ(ScreenPixel(200, 100), ShadowPixel(200, 100));  // the magenta frame is transparent
  EXPECT_EQ(ICursor->Create("missing.bmp", 0), -1);
}

TEST_F(Cursor, CursorFromAPackageImage) {
  std::remove("cursors.dpf");
  SDL_Surface* image = MakeCursorImage();
  // The image is stored as "hand" in a fresh package. Loading a name that isn't there ("foot")
  // returns -1.
  ASSERT_EQ(IImage->Save("cursors.dpf", "hand", image), 1);
  SDL_FreeSurface(image);
  const char slot = ICursor->Load("cursors.dpf", "hand", TSX_CURSOR_CENTER);
  ASSERT_EQ(slot, 0);
  EXPECT_EQ(ICursor->Load("cursors.dpf", "foot", TSX_CURSOR_CENTER), -1);
  ICursor->Select(slot);
  MoveMouse(100, 100);
  Frame();
  ExpectRect(VisibleBody(), BodyAt(84, 84));
}

TEST_F(Cursor, AlphaCursorIsBlendedAndStillLeavesNoTrace) {
  SDL_Surface* image = SDL_CreateRGBSurface(SDL_SWSURFACE, kCursorSide, kCursorSide, 32, 0xFF0000, 0xFF00, 0xFF,
                                            0xFF000000);
  // The half-transparent green is blended with the background, so no pixel is pure green and
  // VisibleBody can't find the cursor. That is why the check excludes the full 32x32 square at
  // (50, 50).
  SDL_FillRect(image, nullptr, 0x8000FF00);  // half-transparent green
  const char slot = ICursor->Create(image, TSX_CURSOR_NORMAL);
  SDL_FreeSurface(image);
  ASSERT_GE(slot, 0);
  ICursor->Select(slot);
  MoveMouse(100, 100);
  Frame();
  EXPECT_NE(ScreenPixel(110, 110), ShadowPixel(110, 110));
  ICursor->Info();
  // Info reports this cursor as alpha per pixel (255) with colorkey disabled.
  EXPECT_TRUE(LogContains("          + Alpha: per pixel (255) - Colorkey: disabled\n"));
  MoveMouse(400, 400);
  Frame();
  MoveMouse(50, 50);
  Frame();
  EXPECT_EQ(TracesOutside(SDL_Rect{50, 50, kCursorSide, kCursorSide}), 0);
}

class CursorWithoutScreen : public EngineTest {
 protected:
  // No screen surface is made, so ICursor->Init can only log its error.
  bool WantsScreen() const override { return false; }
};

TEST_F(CursorWithoutScreen, InitNeedsTheScreen) {
  ICursor->Init();
  EXPECT_TRUE(LogContains(" \xB7 [ICursor->Init()] Error: Screen surface not present.\n"));
}

TEST(EngineInterfaces, ImagesCursorAndPrimitivesComeAndGoInTheirPlaces) {
  tsx::test::StartLog();
  ASSERT_EQ(Tessarix.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO), 1);
  EXPECT_NE(IImage, nullptr);
  EXPECT_NE(ICursor, nullptr);
  EXPECT_NE(IPrimitives, nullptr);
  Tessarix.Quit();
  const std::string log = LogText();
  const char* const created[] = {"[IStuffDPF] Interfaz created.", "[IImage] Interfaz created.",
                                 "[ICursor] Interfaz created.", "[IPrimitives] Interfaz created.",
                                 "[ITimeSystem] Interfaz created."};
  const char* const deleted[] = {"[ITimeSystem] Interfaz deleted.", "[IPrimitives] Interfaz deleted.",
                                 "[ICursor] Interfaz deleted.", "[IImage] Interfaz deleted.",
                                 "[IStuffDPF] Interfaz deleted."};
  // Each interface's line must appear later in the log than the one before it: creation runs in
  // one order and deletion in the reverse order.
  for (const auto* order : {created, deleted}) {
    std::size_t previous = 0;
    for (int i = 0; i < 5; ++i) {
      const std::size_t at = log.find(order[i]);
      ASSERT_NE(at, std::string::npos) << order[i];
      EXPECT_GT(at, previous) << order[i];
      previous = at;
    }
  }
}
