// mazeblast's title menu on the built package, driven through the engine's frame loop by
// pushed key events and by the mouse: every choice is reached, the volume and the text
// fields answer.

#include "10_game_support.h"
#include "input_state.h"
#include "menu.h"

namespace {

using tsx::test::ScopedKeys;
using tsx::test::ScopedMouseButtons;

// The built data package; MAZEBLAST_DATA_DIR comes from the build.
constexpr char kPackage[] = MAZEBLAST_DATA_DIR "/graficos.dpf";

// The render callback takes only an int, so it reaches the menu through this pointer, which must
// be set again whenever the menu is replaced.
Menu* drawn = nullptr;
void RenderMenu(int) { drawn->Render(); }

class TitleMenu : public tsx::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Pins the logic rate that Step's clock advance of 1000 / LOGIC_RATE ms stands for.
    ITimeSystem->SetRate(0, LOGIC_RATE);
    ASSERT_TRUE(font.Load(kPackage, "InfoFont"));
    std::string error;
    menu = std::make_unique<Menu>();
    ASSERT_TRUE(menu->Load(kPackage, &font, &error)) << error;
    menu->Show();
    drawn = menu.get();
    Tessarix.SetRenderCallback(RenderMenu);
    // Two frames run before any case, so each test starts from a menu already updated and drawn.
    Step();
    Step();
  }
  void TearDown() override {
    // The callback is cleared first, so no frame can draw a menu that has been freed.
    Tessarix.SetRenderCallback(nullptr);
    menu.reset();
    EngineTest::TearDown();
  }

  // One logic frame 50 ms on, with the pushed events handed to the menu, and one drawn frame;
  // gives the choice made in it.
  MenuChoice Step() {
    clock_.Advance(1000 / LOGIC_RATE);
    MenuChoice choice = MenuChoice::kNone;
    SDL_Event event;
    // At most 100 engine calls a frame, so a stuck loop cannot hang the test; a call that succeeds
    // with no event ends the frame, and the last choice taken in it is returned.
    for (int call = 0; call < 100; ++call) {
      const int result = Tessarix.Update(&event);
      if (result && event.type != TSX_NOEVENT) menu->HandleEvent(event);
      if (const MenuChoice taken = menu->TakeChoice(); taken != MenuChoice::kNone) choice = taken;
      if (result && event.type == TSX_NOEVENT) break;
    }
    return choice;
  }

  static void PushKey(SDLKey key, Uint16 character = 0) {
    SDL_Event event{};
    // Both the event's type and its key's type are set, and the character goes in unicode for the
    // text fields.
    event.type = SDL_KEYDOWN;
    event.key.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.unicode = character;
    SDL_PushEvent(&event);
  }

  // Presses the keys of a text, as the keyboard layout gives its characters.
  static void PushText(const std::string& text) {
    // Upper-case letters press the lower-case key and keep their case in the character: 'A' sends
    // key 'a' with character 65.
    for (char c : text) PushKey(static_cast<SDLKey>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c), Uint16(c));
  }

  // The middle of a control.
  struct Point {
    Uint16 x, y;
  };
  Point Middle(const char* button) const {
    const SDL_Rect area = menu->ButtonArea(button);
    return {Uint16(area.x + area.w / 2), Uint16(area.y + area.h / 2)};
  }

  // Clicks at the middle of a button: press in one frame, release in the next.
  MenuChoice Click(const char* button, int dx = -1) {
    // dx is a distance from the button's left edge; below zero it means the middle.
    const SDL_Rect area = menu->ButtonArea(button);
    SDL_WarpMouse(Uint16(area.x + (dx < 0 ? area.w / 2 : dx)), Uint16(area.y + area.h / 2));
    // The first frame moves the pointer alone, the second presses and the third releases; a choice
    // not yet reported then gets one more frame.
    ScopedMouseButtons mouse;
    Step();
    mouse.Hold(SDL_BUTTON_LMASK);
    Step();
    mouse.Release();
    const MenuChoice choice = Step();
    return choice != MenuChoice::kNone ? choice : Step();
  }

  // Declared before menu, so the font is destroyed after the menu that holds a pointer to it.
  Tessarix_CFont font;
  std::unique_ptr<Menu> menu;
};

// The focus order, read from the cases, is Play, Host, Join, the server field, the name field, the
// volume slider and Quit; Up from Play reaches Quit, and seven Downs wrap round to Play.
TEST_F(TitleMenu, PushedKeysReachEveryChoice) {
  const struct {
    std::vector<SDLKey> keys;
    MenuChoice choice;
  } cases[] = {
      {{SDLK_RETURN}, MenuChoice::kPlay},
      {{SDLK_DOWN, SDLK_RETURN}, MenuChoice::kHost},
      {{SDLK_DOWN, SDLK_DOWN, SDLK_RETURN}, MenuChoice::kJoin},
      {{SDLK_UP, SDLK_RETURN}, MenuChoice::kQuit},
      {{SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN}, MenuChoice::kJoin},  // from the server field
      {{SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN}, MenuChoice::kNone},  // the slider
      {{SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN},
       MenuChoice::kPlay},
      {{SDLK_ESCAPE}, MenuChoice::kQuit},
  };
  for (const auto& c : cases) {
    // A new menu for each case, so the focus starts on Play again; drawn follows it so that the
    // callback never draws the old one.
    menu = std::make_unique<Menu>();
    drawn = menu.get();
    std::string error;
    ASSERT_TRUE(menu->Load(kPackage, &font, &error)) << error;
    menu->Show();
    // All keys are pushed before one Step, so they are handled in order within a single frame.
    for (SDLKey key : c.keys) PushKey(key);
    EXPECT_EQ(Step(), c.choice) << c.keys.size();
    EXPECT_EQ(Step(), MenuChoice::kNone) << "a choice is taken once";
  }
}

TEST_F(TitleMenu, ClickingEachButtonReachesItsChoice) {
  const struct {
    const char* button;
    MenuChoice choice;
  } cases[] = {{kMenuPlay, MenuChoice::kPlay},
               {kMenuHost, MenuChoice::kHost},
               {kMenuJoin, MenuChoice::kJoin},
               {kMenuQuit, MenuChoice::kQuit}};
  for (const auto& c : cases) EXPECT_EQ(Click(c.button), c.choice) << c.button;
  EXPECT_EQ(Click(kMenuAddress), MenuChoice::kNone) << "a text field chooses nothing";
}

TEST_F(TitleMenu, VolumeFollowsTheSliderAndTheArrowKeys) {
  EXPECT_EQ(menu->Volume(), kMenuVolumeRange) << "full volume at first";
  const SDL_Rect track = menu->ButtonArea(kMenuVolume);
  // Volume 0 sits 25 pixels from the track's left edge and full volume at 25 + usable, so a click
  // at 25 + usable / 4 sets a quarter of the range.
  const int usable = track.w - 12 - 50;  // the track less its ends and the knob
  Click(kMenuVolume, 25 + usable / 4);
  EXPECT_EQ(menu->Volume(), kMenuVolumeRange / 4);
  // One Left press lowers the volume by 8.
  PushKey(SDLK_LEFT);
  Step();
  EXPECT_EQ(menu->Volume(), kMenuVolumeRange / 4 - 8);
  // Twenty Right presses would add 160, but the volume stops at the top of the range.
  for (int i = 0; i < 20; ++i) PushKey(SDLK_RIGHT);
  Step();
  EXPECT_EQ(menu->Volume(), kMenuVolumeRange) << "no louder than full";
}

TEST_F(TitleMenu, TextFieldsTakeTypedKeysWhenTheyHaveTheFocus) {
  EXPECT_EQ(menu->Address(), kDefaultAddress);
  EXPECT_EQ(menu->Name(), kDefaultName);
  PushText("ab");  // Play has the focus: nothing is typed
  Step();
  EXPECT_EQ(menu->Name(), kDefaultName);
  // Four Downs bring the focus from Play to the name field, and six backspaces empty its default
  // text before typing.
  for (int i = 0; i < 4; ++i) PushKey(SDLK_DOWN);
  for (int i = 0; i < 6; ++i) PushKey(SDLK_BACKSPACE, '\b');
  PushText("Alice_of_the_North");  // more than a login takes
  Step();
  EXPECT_STREQ(menu->FocusedButton(), kMenuName);
  // Typing stops at kLongestPlayerName characters.
  EXPECT_EQ(menu->Name(), std::string("Alice_of_the_North").substr(0, kLongestPlayerName));
  EXPECT_EQ(menu->Address(), kDefaultAddress) << "the other field keeps its text";
  // Up moves back to the server field, which nine backspaces clear before the new address is
  // typed.
  PushKey(SDLK_UP);
  for (int i = 0; i < 9; ++i) PushKey(SDLK_BACKSPACE, '\b');
  PushText("host:7000");
  PushKey(SDLK_LEFT);  // in a text field the arrows leave the volume alone
  Step();
  EXPECT_EQ(menu->Address(), "host:7000");
  EXPECT_EQ(menu->Volume(), kMenuVolumeRange);
  PushKey(SDLK_RETURN);
  EXPECT_EQ(Step(), MenuChoice::kJoin) << "Return in a join field joins";
}

TEST_F(TitleMenu, TheMouseMovesTheOneFocusAndAClickThenReturnKeepIt) {
  const Point host = Middle(kMenuHost);
  // Moving the pointer over Host gives it the focus within a frame, without a click.
  SDL_WarpMouse(host.x, host.y);
  Step();
  EXPECT_STREQ(menu->FocusedButton(), kMenuHost) << "the focus follows the mouse";
  PushKey(SDLK_DOWN);
  Step();
  EXPECT_STREQ(menu->FocusedButton(), kMenuJoin) << "the keys move it on from there";
  // After the click the focus stays on Quit, so Return chooses it again.
  EXPECT_EQ(Click(kMenuQuit), MenuChoice::kQuit);
  PushKey(SDLK_RETURN);
  EXPECT_EQ(Step(), MenuChoice::kQuit) << "Return picks what was clicked last";
  const Point name = Middle(kMenuName);
  SDL_WarpMouse(name.x, name.y);
  Step();
  PushText("X");
  Step();
  EXPECT_EQ(menu->Name(), std::string(kDefaultName) + "X") << "the field under the mouse has the focus";
}

TEST_F(TitleMenu, DraggingTheKnobMovesTheVolume) {
  const SDL_Rect track = menu->ButtonArea(kMenuVolume);
  const int usable = track.w - 12 - 50;
  const int y = track.y + track.h / 2;
  // The press starts at 25 + usable, the knob's full-volume end.
  SDL_WarpMouse(Uint16(track.x + 25 + usable), Uint16(y));
  ScopedMouseButtons mouse;
  Step();
  mouse.Hold(SDL_BUTTON_LMASK);
  Step();
  EXPECT_EQ(menu->Volume(), kMenuVolumeRange);
  SDL_WarpMouse(Uint16(track.x + 25 + usable / 2), Uint16(y));
  Step();
  EXPECT_EQ(menu->Volume(), kMenuVolumeRange / 2) << "the knob follows the drag";
  // The pointer leaves the track by 60 pixels, yet the held button keeps the drag going, so only
  // the horizontal position counts.
  SDL_WarpMouse(Uint16(track.x + 25 + usable / 4), Uint16(y + 60));
  Step();
  EXPECT_EQ(menu->Volume(), kMenuVolumeRange / 4) << "off the track, still dragging";
  mouse.Release();
  Step();
  // After release, moving to the track's low end changes nothing.
  SDL_WarpMouse(Uint16(track.x + 25), Uint16(y));
  Step();
  EXPECT_EQ(menu->Volume(), kMenuVolumeRange / 4) << "let go: the knob stays";
}

}  // namespace
