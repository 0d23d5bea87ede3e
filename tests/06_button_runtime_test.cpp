// Buttons, runtime side, driven through the engine's frame loop: mouse and keys become
// states, states become images on the screen, actions run callbacks and come back from
// Draw; sliders, progress bars, check buttons, text input, layers, and the software
// cursor's cooperation.

#include <climits>
#include <string>
#include <vector>

#include "button_images.h"
#include "dpf_files.h"
#include "input_state.h"
#include "package_blocks.h"
#include "surfaces.h"
#include "tsx_test.h"

namespace {

using tsx::test::Definition;
using tsx::test::EngineTest;
using tsx::test::ImageSizes;
using tsx::test::kNormalColor;
using tsx::test::kOffColor;
using tsx::test::kPressedColor;
using tsx::test::kSelectedColor;
using tsx::test::PixelAt;
using tsx::test::Rgb;
using tsx::test::SaveButtonImages;
using tsx::test::ScopedKeys;
using tsx::test::ScopedMouseButtons;
using tsx::test::ScreenColor;

// Tests share this package file. SetUp deletes it before saving fresh images, so blocks that an
// earlier test added or patched cannot leak into the next one.
constexpr char kPackage[] = "menu.dpf";

// What the render callback saw: every Draw result, and the callbacks run.
std::vector<int> drawResults;
// Counts CountCall runs. SetUp resets it, and some tests reset it again for each case in a loop.
int callbacks = 0;

// Registered as the engine's render callback. Each rendered frame records what Draw returned, so a
// test can see which frame produced an action (the button's id) and which did not (-1).
void RenderButtons(int) { drawResults.push_back(IButton->Draw()); }
void CountCall() { ++callbacks; }

// Runs each test against a freshly built package of button images. It drives the engine one frame
// at a time through a controlled clock, a warped mouse and held mouse buttons, and checks the
// result in the screen's pixels.
class ButtonFrames : public EngineTest {
 protected:
  // The base SetUp must run first. The images must be in the package before any Make, and the
  // render callback must be set before the warm-up frames so their Draw results are recorded.
  void SetUp() override {
    EngineTest::SetUp();
    std::remove(kPackage);
    drawResults.clear();
    callbacks = 0;
    // Each name gets images of its own size. The slider's 250 x 20 track with a 10 x 10 knob gives
    // the 190-pixel travel used below. The stub's 40-pixel track is too short for the knob's
    // margins.
    ASSERT_TRUE(SaveButtonImages(kPackage, "play"));                              // 60 x 20
    ASSERT_TRUE(SaveButtonImages(kPackage, "fancy", ImageSizes{60, 20, 0, 0, true}));
    ASSERT_TRUE(SaveButtonImages(kPackage, "slider", ImageSizes{250, 20, 10, 10}));
    ASSERT_TRUE(SaveButtonImages(kPackage, "stub", ImageSizes{40, 20, 10, 10}));  // no room for its knob
    ASSERT_TRUE(SaveButtonImages(kPackage, "cell", ImageSizes{10, 10}));
    ASSERT_TRUE(SaveButtonImages(kPackage, "field", ImageSizes{120, 14}));
    Tessarix.SetRenderCallback(RenderButtons);
    // The engine keeps the last sampled mouse buttons across runs: two frames of released
    // buttons start every test from a mouse that has not just been let go.
    Frame();
    Frame();
  }

  // Creates a button from the package at (x, y) with the given range and current value. A failed
  // create shows up as a non-positive id. The forced redraw matters because tests read pixels on
  // the very next frame.
  int Make(const char* name, Uint8 type, int x, int y, Sint16 range = 0, int value = 0) {
    IButtonNew def = Definition(type, x, y);
    def.range = range;
    def.cvalue = value;
    const int id = IButton->Create(&def, name, 0, kPackage);
    EXPECT_GT(id, 0) << name;
    IButton->ForceDraw();  // a new button shows at the next redraw
    return id;
  }

  // One logic frame (mouse and keys sampled, buttons updated) and one rendered frame.
  int Frame(Uint32 milliseconds = 10) {
    clock_.Advance(milliseconds);
    Tessarix.Update(nullptr);
    return drawResults.empty() ? -2 : drawResults.back();
  }

  // SDL 1.2 warps take unsigned 16-bit coordinates. The warp also queues a motion event, which
  // InputText::DeliverEvents drains.
  void MoveMouse(int x, int y) { SDL_WarpMouse(static_cast<Uint16>(x), static_cast<Uint16>(y)); }

  // Reads a pixel straight from the engine's screen surface, so checks see what was last drawn,
  // including the software cursor.
  static Uint32 At(int x, int y) { return PixelAt(Tessarix.screen, x, y); }
  static Uint32 Color(const Rgb& rgb) { return ScreenColor(rgb); }
  // Black is pixel value 0. After clearing, any non-zero pixel proves the buttons were drawn
  // again.
  static void ClearScreen() { SDL_FillRect(Tessarix.screen, nullptr, 0); }

  // Holds the chosen mouse buttons down until Release or until the fixture ends.
  ScopedMouseButtons mouse_;
};

}  // namespace

// The 60 x 20 "play" button at (100, 100) covers x 100..159 and y 100..119. Its corners (100, 100)
// and (159, 119) carry the selection outline in color_select, and only the normal type draws one.
TEST_F(ButtonFrames, MouseOverPressAndReleaseGiveEachStateItsImage) {
  // 0xFFFF00 is the RGB value that Rgb{255, 255, 0} maps to on this screen, which the outline
  // checks compare against.
  const Uint32 yellow = 0xFFFF00;
  struct Case {
    const char* name;
    Uint8 type;
    Rgb selectedLook;
    bool outline;
  } const cases[] = {{"play", BTYPE_NORMAL, kNormalColor, true},
                     {"fancy", BTYPE_COMPLEX, kSelectedColor, false},
                     {"field", BTYPE_INPUTTEXT, kNormalColor, false}};  // edited only once clicked
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IButtonNew def = Definition(c.type, 100, 100);
    def.color_select = yellow;
    const int id = IButton->Create(&def, c.name, 0, kPackage);
    IButton->SetFunction(id, CountCall);
    IButton->ForceDraw();
    // Reset per case, since each case's callback count starts from zero.
    callbacks = 0;
    MoveMouse(300, 300);
    Frame();
    EXPECT_EQ(IButton->GetState(id), BSTATE_NORMAL);
    EXPECT_EQ(At(110, 110), Color(kNormalColor));

    MoveMouse(110, 110);
    // -1 means the frame ran Draw and no button took an action. Merely moving onto a button
    // selects it without acting.
    EXPECT_EQ(Frame(), -1);
    EXPECT_EQ(IButton->GetState(id), BSTATE_SELECTED);
    EXPECT_EQ(IButton->WhoIsSelected(), id);
    EXPECT_EQ(At(110, 110), Color(c.selectedLook));
    EXPECT_EQ(At(100, 100) == Color(Rgb{255, 255, 0}), c.outline);
    EXPECT_EQ(At(159, 119) == Color(Rgb{255, 255, 0}), c.outline);

    // Pressing alone must not run the callback. The action comes only when the button is released
    // over it.
    mouse_.Hold(SDL_BUTTON_LMASK);
    EXPECT_EQ(Frame(), -1);
    EXPECT_EQ(IButton->GetState(id), BSTATE_PRESSED);
    EXPECT_EQ(At(110, 110), Color(kPressedColor));
    EXPECT_EQ(callbacks, 0);

    mouse_.Release();
    // The release frame returns the button's id and runs the callback once. That frame already
    // draws the normal image, and the next frame, with the mouse still over it, reports Selected.
    EXPECT_EQ(Frame(), id);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(At(110, 110), Color(kNormalColor));
    EXPECT_EQ(Frame(), -1);
    EXPECT_EQ(IButton->GetState(id), BSTATE_SELECTED);

    // Released elsewhere: no action.
    mouse_.Hold(SDL_BUTTON_LMASK);
    Frame();
    MoveMouse(300, 300);
    Frame();
    mouse_.Release();
    EXPECT_EQ(Frame(), -1);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(IButton->WhoIsSelected(), -1);

    // Another mouse button over it leaves it Normal.
    MoveMouse(110, 110);
    // Only the left button presses. The right button held over it leaves the state Normal.
    mouse_.Hold(SDL_BUTTON_RMASK);
    Frame();
    EXPECT_EQ(IButton->GetState(id), BSTATE_NORMAL);
    mouse_.Release();
    // Removed so the next case's button, created at the same place, is the only one under the
    // mouse.
    IButton->Remove(id);
  }
}

TEST_F(ButtonFrames, StaticButtonsAreNotRedrawn) {
  Make("play", BTYPE_NORMAL, 100, 100);
  MoveMouse(300, 300);
  Frame();
  ClearScreen();
  Frame();
  // With no state change, Draw does not repaint the button, so the cleared screen stays black
  // until ForceDraw.
  EXPECT_EQ(At(110, 110), 0u) << "nothing changed, nothing drawn";
  IButton->ForceDraw();
  Frame();
  EXPECT_EQ(At(110, 110), Color(kNormalColor));
}

TEST_F(ButtonFrames, AnActionRunsItsCallbackOnceEvenWhenRedrawnBeforeTheNextUpdate) {
  const int id = Make("play", BTYPE_NORMAL, 100, 100);
  IButton->SetFunction(id, CountCall);
  MoveMouse(110, 110);
  mouse_.Hold(SDL_BUTTON_LMASK);
  Frame();
  mouse_.Release();
  EXPECT_EQ(Frame(), id);
  // A forced redraw before the next Update returns -1: the action was used up by the frame that
  // reported it.
  IButton->ForceDraw();
  EXPECT_EQ(IButton->Draw(), -1);
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(At(110, 110), Color(kNormalColor));

  // The game may set Action itself: that runs the callback once more.
  IButton->SetState(id, BSTATE_ACTION);
  IButton->ForceDraw();
  EXPECT_EQ(IButton->Draw(), id);
  EXPECT_EQ(callbacks, 2);
}

TEST_F(ButtonFrames, ACallbackMayRemoveItsOwnButton) {
  // Static because the callback is a lambda without captures, which can reach the id only through
  // a static.
  static int removedId = 0;
  removedId = Make("play", BTYPE_NORMAL, 100, 100);
  Make("play", BTYPE_NORMAL, 100, 200);
  IButton->SetFunction(removedId, [] { IButton->Remove(removedId); });
  MoveMouse(110, 110);
  mouse_.Hold(SDL_BUTTON_LMASK);
  Frame();
  mouse_.Release();
  EXPECT_EQ(Frame(), removedId);
  EXPECT_EQ(IButton->GetNum(), 1);
  // The second button at (100, 200) is still drawn after the first removes itself from inside its
  // own callback.
  EXPECT_EQ(At(110, 210), Color(kNormalColor)) << "the buttons after it are drawn";
}

// Return is bound as the button's key. With frames 40 ms apart, the state runs in a cycle of five:
// four Pressed frames (elapsed 0, 40, 80 and 120 ms), then Action on the fifth at 160 ms. Ten
// frames give two actions.
TEST_F(ButtonFrames, AHeldKeyPressesFor120MillisecondsThenActionsAgainAndAgain) {
  IButtonNew def = Definition(BTYPE_NORMAL, 100, 100);
  def.key = SDLK_RETURN;
  const int id = IButton->Create(&def, "play", 0, kPackage);
  IButton->SetFunction(id, CountCall);
  // The same definition with an out-of-range key makes a second button. While Return is held, the
  // test expects that button to stay Normal on every frame.
  def.key = 400;  // a damaged definition: no such key
  const int stray = IButton->Create(&def, "play", 0, kPackage);
  // The mouse is kept away from both buttons so that only the key can change their states.
  MoveMouse(400, 400);
  ScopedKeys keys;
  keys.Hold(SDLK_RETURN);
  // Frames 40 ms apart: pressed from the first frame for 120 ms, then one action.
  const int expected[] = {BSTATE_PRESSED, BSTATE_PRESSED, BSTATE_PRESSED, BSTATE_PRESSED, BSTATE_ACTION,
                          BSTATE_PRESSED, BSTATE_PRESSED, BSTATE_PRESSED, BSTATE_PRESSED, BSTATE_ACTION};
  for (int frame = 0; frame < 10; ++frame) {
    Frame(40);
    EXPECT_EQ(IButton->GetState(id), expected[frame]) << "frame " << frame;
    EXPECT_EQ(IButton->GetState(stray), BSTATE_NORMAL) << "frame " << frame;
  }
  EXPECT_EQ(callbacks, 2);
  keys.Release(SDLK_RETURN);
  Frame(40);
  EXPECT_EQ(IButton->GetState(id), BSTATE_NORMAL);

  // While an input text has the keyboard focus, the key does nothing.
  const int field = Make("field", BTYPE_INPUTTEXT, 300, 100);
  IButton->SetFocus(field);
  Frame();
  ASSERT_EQ(IButton->GetFocus(), field);
  keys.Hold(SDLK_RETURN);
  for (int frame = 0; frame < 6; ++frame) {
    Frame(40);
    EXPECT_EQ(IButton->GetState(id), BSTATE_NORMAL);
  }
  EXPECT_EQ(callbacks, 2);
}

// The knob's left edge is 125 + value × 19. The mouse cases fit the mouse's offset from x 125,
// scaled by 10/190: 220 gives 95 pixels and value 5, and 324 would pass 10, so it stays at 10.
TEST_F(ButtonFrames, SliderTakesItsValueFromTheMouseAlongTheTrack) {
  // Track 250 wide at (100, 100), knob 10 x 10, range 10: the knob travels 190 pixels.
  const int id = Make("slider", BTYPE_SLIDER, 100, 100, 10, 0);
  IButton->SetFunction(id, CountCall);
  struct Case {
    int mouseX, value;
  } const cases[] = {{126, 0}, {220, 5}, {239, 6}, {315, 10}, {324, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mouseX);
    MoveMouse(c.mouseX, 110);
    mouse_.Hold(SDL_BUTTON_LMASK);
    Frame();
    EXPECT_EQ(IButton->GetCurrentValue(id), c.value);
    // For example, value 6 gives 100 + 25 + 114 = 239, matching the mouse case at 239.
    const int knobX = 100 + 25 + c.value * 190 / 10;
    // The knob fills knobX..knobX+9 across y 105..114, centred on the 20-pixel track. The pixels
    // just outside it show the track's normal image.
    EXPECT_EQ(At(knobX, 105), Color(kPressedColor));
    EXPECT_EQ(At(knobX + 9, 114), Color(kPressedColor));
    EXPECT_EQ(At(knobX - 1, 105), Color(kNormalColor));
    EXPECT_EQ(At(knobX + 10, 114), Color(kNormalColor));
    mouse_.Release();
    EXPECT_EQ(Frame(), id);
    EXPECT_EQ(At(knobX, 105), Color(kPressedColor)) << "the action leaves the knob at the value";
  }
  EXPECT_EQ(callbacks, 5);
  EXPECT_EQ(IButton->GetRange(id), 10);

  // Selected: the knob stays where it was last placed.
  MoveMouse(130, 110);
  IButton->SetCurrentValue(id, 0);
  ClearScreen();
  Frame();
  EXPECT_EQ(IButton->GetState(id), BSTATE_SELECTED);
  EXPECT_EQ(At(100 + 25 + 190, 105), Color(kPressedColor));
  MoveMouse(400, 400);
  Frame();
  EXPECT_EQ(At(125, 105), Color(kPressedColor)) << "Normal draws the knob at the value";
}

// The stub leaves no room for travel, and the slider has no range. In both cases the knob is drawn
// at x 125 whatever the value.
TEST_F(ButtonFrames, SliderWithoutRoomOrRangeDrawsItsKnobAtTheStart) {
  struct Case {
    const char* name;
    Sint16 range;
    int value;
  } const cases[] = {{"stub", 10, 5}, {"slider", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearScreen();
    const int id = Make(c.name, BTYPE_SLIDER, 100, 100, c.range, c.value);
    MoveMouse(0, 0);
    Frame();
    EXPECT_EQ(At(125, 105), Color(kPressedColor));
    // Pressed by the game with the mouse off the track: the value stays within its range.
    IButton->SetState(id, BSTATE_PRESSED);
    IButton->ForceDraw();
    IButton->Draw();
    EXPECT_EQ(IButton->GetCurrentValue(id), c.value);
    EXPECT_EQ(At(125, 105), Color(kPressedColor));
    IButton->Remove(id);
  }
  // With a real range and room for travel, a press with the mouse left of the track gives value 0,
  // replacing 7.
  const int id = Make("slider", BTYPE_SLIDER, 100, 100, 10, 7);
  IButton->SetState(id, BSTATE_PRESSED);
  IButton->ForceDraw();
  IButton->Draw();
  EXPECT_EQ(IButton->GetCurrentValue(id), 0) << "a mouse left of the track gives the lowest value";
}

TEST_F(ButtonFrames, ProgressBarFillsItsCellsUpToTheValue) {
  // Five 10-pixel cells cover x 100..149. With value 2, the first two cells show the normal image
  // and the other three the pressed image. x 155 lies past the bar and stays black.
  const int id = Make("cell", BTYPE_PROGRESS, 100, 100, 5, 2);
  MoveMouse(400, 400);
  Frame();
  const Rgb normalBar[] = {kNormalColor, kNormalColor, kPressedColor, kPressedColor, kPressedColor};
  for (int cell = 0; cell < 5; ++cell) EXPECT_EQ(At(105 + cell * 10, 105), Color(normalBar[cell])) << cell;
  EXPECT_EQ(At(155, 105), 0u);

  // 9 is cut to the range of 5. Disabling the bar then draws all five cells with the off image.
  IButton->SetCurrentValue(id, 9);
  EXPECT_EQ(IButton->GetCurrentValue(id), 5);
  IButton->SetState(id, BSTATE_DISABLED);
  IButton->ForceDraw();
  Frame();
  for (int cell = 0; cell < 5; ++cell) EXPECT_EQ(At(105 + cell * 10, 105), Color(kOffColor)) << cell;
}

// Values set on a slider are clamped into 0..range, as the cases show: 500 reads back 100 and -5
// reads back 0.
TEST_F(ButtonFrames, ValuesStayWithinTheRangeAndOnlySlidersAndBarsHaveThem) {
  const int slider = Make("slider", BTYPE_SLIDER, 100, 100, 100, 0);
  const int plain = Make("play", BTYPE_NORMAL, 100, 200);
  struct Case {
    int set, read;
  } const cases[] = {{500, 100}, {42, 42}, {-5, 0}, {100, 100}};
  for (const Case& c : cases) {
    IButton->SetCurrentValue(slider, c.set);
    EXPECT_EQ(IButton->GetCurrentValue(slider), c.read) << c.set;
  }
  IButton->SetCurrentValue(plain, 5);
  // A plain button has no value or range, and an unknown id (99) reads as -1. A non-text button
  // has no text, so GetText gives null.
  EXPECT_EQ(IButton->GetCurrentValue(plain), -1);
  EXPECT_EQ(IButton->GetRange(plain), -1);
  EXPECT_EQ(IButton->GetCurrentValue(99), -1);
  EXPECT_EQ(IButton->GetState(99), -1);
  EXPECT_EQ(IButton->GetText(plain), nullptr);
}

// A saved slider block is 24 bytes, with the current value in bytes 20..23. The test patches
// extreme values there, and also passes them to Create, then checks both paths clamp alike. knobX
// = 125 + kept × 1.9 (50 gives 220).
TEST_F(ButtonFrames, ExtremeCreatedAndStoredValuesAreKeptWithinTheRange) {
  IButtonNew stored = Definition(BTYPE_SLIDER, 100, 100);
  stored.range = 100;
  stored.cvalue = 5;
  ASSERT_EQ(IButton->Save(kPackage, "slider", &stored), 1);
  const int package = IStuffDPF->Open(kPackage);
  std::string block = tsx::test::dpf::LoadBlockBytes(package, "BUT", "slider");
  DPF_BlockData record = tsx::test::dpf::Named("slider", "BUT");
  // The saved block is deleted so that each AddRawBlock below is the only "slider" BUT block that
  // Load can find.
  IStuffDPF->Delete(package, &record);
  IStuffDPF->Close(package);
  ASSERT_EQ(block.size(), 24u);
  struct Case {
    int value, kept, knobX;  // the knob's left edge: 25 pixels into the track, 190 pixels of travel
  } const cases[] = {{INT_MAX, 100, 315}, {INT_MIN, 0, 125}, {-1, 0, 125}, {50, 50, 220}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ClearScreen();
    const int created = Make("slider", BTYPE_SLIDER, 100, 100, 100, c.value);
    EXPECT_EQ(IButton->GetCurrentValue(created), c.kept);
    MoveMouse(0, 0);
    Frame();
    // The +5 samples the middle of the 10-pixel knob.
    EXPECT_EQ(At(c.knobX + 5, 105), Color(kPressedColor));
    IButton->Remove(created);

    std::string patched = block;
    // The value is written least significant byte first. INT_MIN therefore becomes bytes 00 00 00
    // 80.
    for (int byte = 0; byte < 4; ++byte) patched[20 + byte] = static_cast<char>(static_cast<Uint32>(c.value) >> (8 * byte));
    ASSERT_TRUE(tsx::test::AddRawBlock(kPackage, "slider", "BUT", patched));
    const int loaded = IButton->Load(kPackage, "slider", 0);
    EXPECT_EQ(IButton->GetCurrentValue(loaded), c.kept);
    IButton->ForceDraw();
    Frame();
    EXPECT_EQ(At(c.knobX + 5, 105), Color(kPressedColor));
    IButton->Remove(loaded);
    // The patched block is deleted again, so the next case adds its own bytes under the same name.
    const int again = IStuffDPF->Open(kPackage);
    IStuffDPF->Delete(again, &record);
    IStuffDPF->Close(again);
  }
}

// Every getter reports no button for INT_MIN, and the setters and Remove leave the real button
// unchanged.
TEST_F(ButtonFrames, EveryCallWithTheLowestIdFindsNoButton) {
  const int id = Make("play", BTYPE_NORMAL, 100, 100);
  EXPECT_EQ(IButton->GetState(INT_MIN), -1);
  EXPECT_EQ(IButton->GetCurrentValue(INT_MIN), -1);
  EXPECT_EQ(IButton->GetRange(INT_MIN), -1);
  EXPECT_EQ(IButton->GetText(INT_MIN), nullptr);
  IButton->SetCurrentValue(INT_MIN, 1);
  IButton->SetState(INT_MIN, BSTATE_PRESSED);
  IButton->Remove(INT_MIN);
  EXPECT_EQ(IButton->GetState(id), BSTATE_NORMAL) << "the real button is left alone";
}

TEST_F(ButtonFrames, CheckButtonTogglesOnEachClickAndKeepsItsStateWhileDisabled) {
  const int id = Make("play", BTYPE_CHECK, 100, 100);
  EXPECT_EQ(IButton->GetState(id), BSTATE_NORMAL);
  // The click holds the button for one frame and releases it on the next. It returns the release
  // frame's Draw result.
  auto click = [&] {
    MoveMouse(110, 110);
    mouse_.Hold(SDL_BUTTON_LMASK);
    Frame();
    mouse_.Release();
    return Frame();
  };
  EXPECT_EQ(click(), id);
  EXPECT_EQ(IButton->GetState(id), BSTATE_PRESSED);
  // The check state flips on the release frame, but that frame draws the old look. The pressed
  // image appears on the following frame.
  EXPECT_EQ(At(110, 110), Color(kNormalColor)) << "the new look comes with the next redraw";
  Frame();
  EXPECT_EQ(At(110, 110), Color(kPressedColor));
  EXPECT_EQ(click(), id);
  EXPECT_EQ(IButton->GetState(id), BSTATE_NORMAL);
  click();
  ASSERT_EQ(IButton->GetState(id), BSTATE_PRESSED);

  // Disabling saves the check state (Pressed). Disabling again keeps that saved state rather than
  // saving Disabled over it.
  IButton->SetState(id, BSTATE_DISABLED);
  IButton->SetState(id, BSTATE_DISABLED);  // disabling twice keeps the saved state
  EXPECT_EQ(IButton->GetState(id), BSTATE_DISABLED);
  IButton->ForceDraw();
  EXPECT_EQ(click(), -1);
  EXPECT_EQ(At(110, 110), Color(kOffColor));
  // A disabled button under the mouse is still reported as selected, though a click on it produces
  // no action.
  EXPECT_EQ(IButton->WhoIsSelected(), id) << "a disabled button under the mouse";
  // The first Normal only re-enables the button, restoring the saved Pressed. The second Normal,
  // now on an enabled button, sets the check state.
  IButton->SetState(id, BSTATE_NORMAL);
  EXPECT_EQ(IButton->GetState(id), BSTATE_PRESSED);
  IButton->SetState(id, BSTATE_NORMAL);
  EXPECT_EQ(IButton->GetState(id), BSTATE_NORMAL) << "enabled: the call sets the check state";
  // The test expects a state value of 3 to leave the check state Normal.
  IButton->SetState(id, 3);
  EXPECT_EQ(IButton->GetState(id), BSTATE_NORMAL);
}

TEST_F(ButtonFrames, ClonesAreDrawnAtTheirOwnPlaces) {
  IButtonNew def = Definition(BTYPE_CHECK);
  // Created with 1 as its third argument, the button gets id 0. It is then used as the source of
  // two clones, each placed and set independently.
  ASSERT_EQ(IButton->Create(&def, "play", 1, kPackage), 0);
  const int left = IButton->Clone(0);
  const int right = IButton->Clone(0);
  IButton->SetPosition(left, 100, 100);
  IButton->SetPosition(right, 300, 100);
  IButton->SetState(right, BSTATE_PRESSED);  // checked
  IButton->ForceDraw();
  MoveMouse(400, 400);
  Frame();
  EXPECT_EQ(At(105, 105), Color(kNormalColor));
  // The unchecked clone draws the normal image and the checked one the pressed image, each at its
  // own position.
  EXPECT_EQ(At(305, 105), Color(kPressedColor));
}

// Adds a focused input-text field at (100, 100) with a fixed-width font. Key presses are delivered
// as SDL events through the engine's event loop.
class InputText : public ButtonFrames {
 protected:
  void SetUp() override {
    ButtonFrames::SetUp();
    // The font must be created before SetTextFont. The text-width limits in these tests come from
    // its fixed advance.
    tsx::test::Surface bitmap(tsx::test::FixedFontBitmap());
    ASSERT_EQ(font_.Create(bitmap), Tessarix_CFont::kCreated);
    id_ = Make("field", BTYPE_INPUTTEXT, 100, 100);
    IButton->SetTextFont(id_, &font_);
    MoveMouse(400, 400);
    IButton->SetFocus(id_);  // the keyboard focus: it takes the typed keys
  }
  // All buttons are removed before the base teardown, while the font they point at still exists.
  void TearDown() override {
    IButton->RemoveAll();
    ButtonFrames::TearDown();
  }

  // One key press as the engine delivers it: the key and the character the layout gives.
  static void Press(SDLKey key, Uint16 character = 0) {
    SDL_Event event{};
    event.type = event.key.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.unicode = character;
    SDL_PushEvent(&event);
    DeliverEvents();
  }
  // Lets the engine deliver every pending event (a warped mouse queues one too).
  static void DeliverEvents() {
    SDL_Event delivered;
    while (Tessarix.Update(&delivered) && delivered.type != TSX_NOEVENT) {
    }
  }
  // Types the characters of a text, one key press each.
  std::string Type(const std::string& text) {
    for (char c : text) Press(static_cast<SDLKey>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c), Uint16(c));
    return IButton->GetText(id_);
  }

  // The text rectangle: x 101, y centred for the 9-pixel font: 100 + (14 - 9) / 2 + 1.
  static constexpr int kTextX = 101, kTextY = 103;

  Tessarix_CFont font_;
  int id_ = 0;
  ScopedKeys keys_;
};

// The hundred-pixel rectangle stops at the width limit first: 19 characters. The 200-pixel one
// stops at the 31-character limit, since 40 × 5 would overflow.
TEST_F(InputText, EachKeyPressTypesItsCharacterOnceUntilTheTextIsFull) {
  SDL_Rect hundred = {1, 3, 100, 11};
  SDL_Rect wide = {1, 3, 200, 11};
  struct Case {
    SDL_Rect* rect;
    std::string typed, text;
  } const cases[] = {
      {&hundred, std::string(40, 'a'), std::string(19, 'a')},  // 5 pixels a character: 19 x 5 + 5 >= 99
      {&wide, std::string(40, 'a'), std::string(31, 'a')},     // the character limit comes first
      {&wide, "Ana:7777 ?[\\]~", "Ana:7777 ?[\\]~"},          // Shift and the layout's characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    IButton->SetText(id_, "");
    IButton->SetTextRect(id_, c.rect);
    EXPECT_EQ(Type(c.typed), c.text);
  }
  // These presses give no character, a character beyond the font, and Return. Five 101 ms frames
  // then pass the half-second repeat delay, and none of them may add text.
  IButton->SetText(id_, "");
  Press(SDLK_LSHIFT);           // no character
  Press(SDLK_WORLD_1, 0xE9);    // beyond the font's characters
  Press(SDLK_RETURN, '\r');
  for (int frame = 0; frame < 5; ++frame) Frame(101);
  EXPECT_EQ(std::string(IButton->GetText(id_)), "") << "nothing typed, and no key held repeats";
}

// Both keys remove the last character, since the cursor sits at the end. On an empty text a
// further press leaves it empty.
TEST_F(InputText, BackspaceAndDeleteRemoveOneCharacterPerPress) {
  for (SDLKey key : {SDLK_BACKSPACE, SDLK_DELETE}) {
    IButton->SetText(id_, "abc");
    for (const char* expected : {"ab", "a", "", ""}) {
      Press(key, key == SDLK_BACKSPACE ? '\b' : 127);
      EXPECT_EQ(std::string(IButton->GetText(id_)), expected);
    }
  }
  // Focus -1 clears the focus, so typing reaches no field.
  IButton->SetFocus(-1);
  EXPECT_EQ(Type("xyz"), "") << "nothing typed without the focus";
}

// The first repeat comes 500 ms after the press, not 499. Later repeats follow every 33 ms, so two
// more frames of 33 ms give "aaaa".
TEST_F(InputText, AHeldKeyRepeatsAfterHalfASecondThirtyTimesASecond) {
  IButton->SetText(id_, "");
  keys_.Hold(SDLK_a);
  Press(SDLK_a, 'a');
  Frame(499);
  EXPECT_EQ(std::string(IButton->GetText(id_)), "a");
  Frame(1);
  EXPECT_EQ(std::string(IButton->GetText(id_)), "aa");
  Frame(33);
  Frame(33);
  EXPECT_EQ(std::string(IButton->GetText(id_)), "aaaa");
  keys_.Release(SDLK_a);
  Frame(500);
  EXPECT_EQ(std::string(IButton->GetText(id_)), "aaaa") << "a released key stops";
  // Holding b with no KEYDOWN event starts no repeat, so a second of frames types nothing.
  keys_.Hold(SDLK_b);
  Frame(1000);
  EXPECT_EQ(std::string(IButton->GetText(id_)), "aaaa") << "a key held without a press types nothing";
}

TEST_F(InputText, AClickGivesTheFocusAndAPressElsewhereTakesItAway) {
  const int other = Make("field", BTYPE_INPUTTEXT, 100, 200);
  const int play = Make("play", BTYPE_NORMAL, 300, 100);
  // Asking to focus a normal button leaves no field focused, including the one SetUp focused. Type
  // therefore later reads id_'s text as "".
  IButton->SetFocus(play);
  EXPECT_EQ(IButton->GetFocus(), -1) << "only an input text takes the focus";
  MoveMouse(110, 205);
  mouse_.Hold(SDL_BUTTON_LMASK);
  Frame();
  mouse_.Release();
  Frame();
  EXPECT_EQ(IButton->GetFocus(), other);
  // The click at (110, 205) gave the second field the focus, so "hi" goes there.
  EXPECT_EQ(Type("hi"), "");
  EXPECT_EQ(std::string(IButton->GetText(other)), "hi");
  // While focused, the field draws the pressed image, and the normal image returns once a press
  // elsewhere removes the focus.
  EXPECT_EQ(At(110, 205), Color(kPressedColor)) << "the focused field shows it is edited";
  MoveMouse(400, 400);
  mouse_.Hold(SDL_BUTTON_LMASK);
  Frame();
  mouse_.Release();
  Frame();
  EXPECT_EQ(IButton->GetFocus(), -1);
  EXPECT_EQ(At(110, 205), Color(kNormalColor));
}

TEST_F(InputText, ATextLimitCutsTheTextAndStopsTyping) {
  // A limit below the current length cuts the existing text, and later SetText calls and typing
  // are cut to it too.
  IButton->SetText(id_, "abcdefgh");
  IButton->SetTextLimit(id_, 5);
  EXPECT_EQ(std::string(IButton->GetText(id_)), "abcde");
  EXPECT_EQ(Type("xy"), "abcde");
  IButton->SetText(id_, "0123456789");
  EXPECT_EQ(std::string(IButton->GetText(id_)), "01234");
}

// The cursor blinks with a one-second period. Each case sets the clock to a whole second, where
// the cursor shows, then 600 ms later, where it is hidden and the focused field's pressed
// background shows through.
TEST_F(InputText, TheCursorBlinksAtTheEndOfTheText) {
  const Uint32 white = Color(Rgb{255, 255, 255});
  const int row = kTextY + 2;
  for (int length = 0; length <= 5; ++length) {
    SCOPED_TRACE(length);
    IButton->SetText(id_, std::string(length, 'a').c_str());
    clock_.Set(3000 + 1000 * length);  // the first half of a second: shown
    Frame(0);
    // For example, at length 3 the cursor is at 101 + 3 × advance + 1, one pixel past the text's
    // end.
    const int cursorX = kTextX + length * tsx::test::kFixedAdvance + 1;
    EXPECT_EQ(At(cursorX, row), white);
    EXPECT_NE(At(cursorX - 1, row), white);
    if (length > 0) {
      EXPECT_EQ(At(kTextX + 1, row), white) << "the text itself";
    }
    clock_.Set(3600 + 1000 * length);  // the second half: hidden
    Frame(0);
    EXPECT_EQ(At(cursorX, row), Color(kPressedColor));
  }
}

TEST_F(InputText, SetTextKeepsThirtyOneCharactersAndRoomForTheCursor) {
  IButton->SetText(id_, std::string(40, 'a').c_str());
  // SetText also respects the default text width: 22 characters fit with room for the cursor.
  EXPECT_EQ(std::string(IButton->GetText(id_)).size(), 22u) << "119 wide: 22 x 5 + 5 fits, 23 x 5 does not";
  SDL_Rect wide = {1, 3, 400, 11};
  IButton->SetTextRect(id_, &wide);
  IButton->SetText(id_, std::string(40, 'a').c_str());
  EXPECT_EQ(std::string(IButton->GetText(id_)).size(), 31u);
  // Idle (no focus): the normal image with the text.
  IButton->SetFocus(-1);
  Frame();
  EXPECT_EQ(At(kTextX + 1, kTextY + 2), Color(Rgb{255, 255, 255}));
  EXPECT_EQ(At(kTextX, kTextY + 2), Color(kNormalColor));
}

TEST_F(ButtonFrames, OnlyVisibleLayersAreDrawnAndPolled) {
  const int bottom = Make("play", BTYPE_NORMAL, 100, 100);
  // Ids follow the layer: the first button made on layer 1 is 101. After the switch, layer 0's
  // button is neither drawn nor selected until its layer is made visible.
  IButton->SetLayer(1);
  const int top = Make("play", BTYPE_NORMAL, 300, 100);
  EXPECT_EQ(top, 101);
  MoveMouse(110, 110);
  ClearScreen();
  IButton->ForceDraw();
  Frame();
  EXPECT_EQ(IButton->WhoIsSelected(), -1);
  EXPECT_EQ(At(110, 110), 0u);
  EXPECT_EQ(At(310, 110), Color(kNormalColor));

  IButton->SetLayerVisibility(0, 1);
  IButton->ForceDraw();
  Frame();
  EXPECT_EQ(IButton->WhoIsSelected(), bottom);
  EXPECT_EQ(At(110, 110), Color(kNormalColor));

  // Hiding one button stops it from being polled, so it is no longer selected even with the mouse
  // over it.
  IButton->SetVisible(bottom, 0);
  Frame();
  EXPECT_EQ(IButton->WhoIsSelected(), -1);
  // The test expects the current layer to stay 1 after SetLayer(7), so the next id is 102.
  IButton->SetLayer(7);
  IButton->SetLayerVisibility(3, 1);
  EXPECT_EQ(Make("play", BTYPE_NORMAL, 0, 0), 102) << "the current layer stays 1";
}

TEST_F(ButtonFrames, DrawingUnderTheSoftwareCursorLeavesNoTrace) {
  ICursor->Init();
  ICursor->SetSmooth(0);
  // An 8 x 8 cursor image with a transparent one-pixel frame and a blue 6 x 6 body. With the mouse
  // at (110, 110), the pixel (112, 112) falls inside the body.
  tsx::test::Surface arrow(tsx::test::NewSurface(8, 8));
  SDL_FillRect(arrow, nullptr, SDL_MapRGB(arrow->format, 255, 0, 255));  // the frame: transparent
  SDL_Rect body = {1, 1, 6, 6};
  SDL_FillRect(arrow, &body, SDL_MapRGB(arrow->format, 0, 0, 255));
  ICursor->Select(ICursor->Create(arrow, TSX_CURSOR_NORMAL));
  const Uint32 blue = Color(Rgb{0, 0, 255});
  Make("play", BTYPE_NORMAL, 100, 100);
  MoveMouse(110, 110);
  Frame();
  EXPECT_EQ(At(112, 112), blue) << "the cursor is drawn over the button";
  mouse_.Hold(SDL_BUTTON_LMASK);
  // Pressing redraws the button under the cursor, and the cursor must stay on top.
  Frame();
  EXPECT_EQ(At(112, 112), blue);
  MoveMouse(300, 300);
  Frame();
  // Once the cursor moves away, the area it covered shows the button's current image, not the
  // image saved when the cursor was drawn.
  EXPECT_EQ(At(112, 112), Color(kNormalColor)) << "under the old cursor: the button's latest image";
  EXPECT_EQ(At(302, 302), blue);
}

// With no font, there is no width limit, only the 31-character one. 80 frames of 101 ms hold x far
// past the half-second delay, so repeats fill exactly 31 characters.
TEST_F(ButtonFrames, InputTextWithoutAFontTakesUpToThirtyOneCharacters) {
  const int id = Make("field", BTYPE_INPUTTEXT, 100, 100);
  IButton->SetFocus(id);
  ScopedKeys keys;
  keys.Hold(SDLK_x);
  SDL_Event press{};
  press.type = press.key.type = SDL_KEYDOWN;
  press.key.keysym.sym = SDLK_x;
  press.key.keysym.unicode = 'x';
  SDL_PushEvent(&press);
  SDL_Event delivered;
  while (Tessarix.Update(&delivered) && delivered.type != TSX_NOEVENT) {
  }
  for (int frame = 0; frame < 80; ++frame) Frame(101);
  EXPECT_EQ(std::string(IButton->GetText(id)), std::string(31, 'x'));
  IButton->SetText(id, std::string(40, 'y').c_str());
  EXPECT_EQ(std::string(IButton->GetText(id)), std::string(31, 'y'));
}
