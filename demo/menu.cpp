// menu.cpp - the title menu: its buttons, its page, keyboard navigation and the choice made.
//
// Depends on: tessarix.h (IButton, Tessarix_CFont, ICursor, the engine's screen).
// Build settings: none.

#include "menu.h"

#include <algorithm>
#include <string>

#include "main.h"

#include "notice.h"

// ---- Types and constants -------------------------------------------------

namespace {

constexpr int kTitleY = 40;
constexpr int kMessageY = 392;
constexpr int kHelpY = 440;
constexpr int kMessageMargin = 40;
constexpr int kLabelX = 120;
constexpr int kFocusMarkX = 178;
constexpr int kFocusMarkWidth = 12;
constexpr int kVolumeStep = 8;
constexpr char kTitle[] = "M A Z E   B L A S T";
constexpr char kHelp[] = "Mouse, or Up / Down and Return; Left / Right: volume; Escape quits";
constexpr int kControls = kMenuButtonCount;
struct Label {
  const char* button;
  const char* text;
};
constexpr Label kLabels[] = {{kMenuAddress, "Server"}, {kMenuName, "Name"}, {kMenuVolume, "Volume"}};
struct Color {
  Uint8 r, g, b;
};
constexpr Color kBackground = {18, 22, 38};
constexpr Color kFocusMark = {250, 200, 60};

// ---- Module state ---------------------------------------------------------

// The choice a button's callback made, until the menu takes it.
MenuChoice clicked = MenuChoice::kNone;

// ---- Internal helpers ----------------------------------------------------

void ChoosePlay() { clicked = MenuChoice::kPlay; }
void ChooseHost() { clicked = MenuChoice::kHost; }
void ChooseJoin() { clicked = MenuChoice::kJoin; }
void ChooseQuit() { clicked = MenuChoice::kQuit; }

// The callback of a choice button; null for the others.
void (*CallbackOf(const char* name))() {
  const std::string button = name;
  if (button == kMenuPlay) return ChoosePlay;
  if (button == kMenuHost) return ChooseHost;
  if (button == kMenuJoin) return ChooseJoin;
  if (button == kMenuQuit) return ChooseQuit;
  return nullptr;
}

// The choice Return makes on a control: its own for a choice button, joining for the text
// fields (they hold the server and the name to join with), none for the slider.
MenuChoice ChoiceOf(const char* name) {
  const std::string button = name;
  if (button == kMenuPlay) return MenuChoice::kPlay;
  if (button == kMenuHost) return MenuChoice::kHost;
  if (button == kMenuJoin || button == kMenuAddress || button == kMenuName) return MenuChoice::kJoin;
  if (button == kMenuQuit) return MenuChoice::kQuit;
  return MenuChoice::kNone;
}

// True when the point lies inside the area.
bool Inside(const SDL_Rect& area, int x, int y) {
  return x >= area.x && x < area.x + area.w && y >= area.y && y < area.y + area.h;
}

// Fills a screen rectangle, keeping the software cursor out of it.
void FillScreen(SDL_Rect* area, Color color) {
  const int hid = ICursor->RestoreBG(nullptr);
  SDL_FillRect(Tessarix.screen, area, SDL_MapRGB(Tessarix.screen->format, color.r, color.g, color.b));
  if (hid) ICursor->CopyBG();
}

}  // namespace

// ---- Internal helpers (members) -------------------------------------------

// The button ID of a menu button by name; -1 when it is not loaded.
int Menu::Id(const char* name) const {
  for (int i = 0; i < kMenuButtonCount; ++i)
    if (std::string(kMenuButtons[i].name) == name) return ids[i];
  return -1;
}

// Draws the background, the title, the field labels, the focus mark and the news line.
void Menu::DrawPage() {
  SDL_Surface* screen = Tessarix.screen;
  FillScreen(nullptr, kBackground);
  font->PutStringXCenter(screen, kTitleY, kTitle);
  for (const Label& label : kLabels) font->PutString(screen, kLabelX, ButtonArea(label.button).y + 4, label.text);
  const SDL_Rect focused = ButtonArea(FocusedButton());
  SDL_Rect mark = {kFocusMarkX, static_cast<Sint16>(focused.y + focused.h / 2 - 8), kFocusMarkWidth, 16};
  FillScreen(&mark, kFocusMark);
  if (!message.empty()) DrawWrapped(*font, screen, kMessageY, message, screen->w - 2 * kMessageMargin, 3);
  font->PutStringXCenter(screen, kHelpY, kHelp);
}

// Gives the focus to the control at that index: the mark moves there, and a text field
// takes the typed keys while it has it.
void Menu::MoveFocus(int index) {
  focus = index;
  const bool field = kMenuButtons[focus].type == BTYPE_INPUTTEXT;
  IButton->SetFocus(field ? Id(kMenuButtons[focus].name) : -1);
  pageDirty = true;
}

// Gives the focus to the control under the mouse, if any.
void Menu::FocusUnder(int x, int y) {
  for (int i = 0; i < kControls; ++i) {
    if (Inside(ButtonArea(kMenuButtons[i].name), x, y)) {
      if (i != focus) MoveFocus(i);
      return;
    }
  }
}

// Handles one key press: Up and Down move the focus, Return picks, Escape quits, Left and
// Right turn the volume unless a text field is being typed into.
void Menu::HandleKey(SDLKey key) {
  const bool typing = kMenuButtons[focus].type == BTYPE_INPUTTEXT;
  const int volume = Volume();
  switch (key) {
    case SDLK_UP: MoveFocus((focus + kControls - 1) % kControls); break;
    case SDLK_DOWN: MoveFocus((focus + 1) % kControls); break;
    case SDLK_RETURN: case SDLK_KP_ENTER: clicked = Focus(); break;
    case SDLK_ESCAPE: clicked = MenuChoice::kQuit; break;
    case SDLK_LEFT: if (!typing) IButton->SetCurrentValue(Id(kMenuVolume), std::max(0, volume - kVolumeStep)); break;
    case SDLK_RIGHT: if (!typing) IButton->SetCurrentValue(Id(kMenuVolume), volume + kVolumeStep); break;
    default: return;
  }
  IButton->ForceDraw();
}

// ---- Public interface ----------------------------------------------------

// Removes the menu's buttons.
Menu::~Menu() {
  for (int& id : ids)
    if (id > 0) IButton->Remove(id);
}

// Loads the buttons from the package, writing with `font`; false with a message.
bool Menu::Load(const char* package, Tessarix_CFont* writer, std::string* error) {
  font = writer;
  IButton->SetLayer(0);
  for (int i = 0; i < kMenuButtonCount; ++i) {
    const MenuButton& button = kMenuButtons[i];
    ids[i] = IButton->Load(package, button.name, 0);
    if (ids[i] <= 0) {
      *error = std::string("menu button '") + button.name + "' could not be loaded from package '" + package + "'";
      return false;
    }
    IButton->SetPosition(ids[i], button.x, button.y);
    IButton->SetFunction(ids[i], CallbackOf(button.name));
    if (button.type == BTYPE_INPUTTEXT) IButton->SetTextFont(ids[i], font);
  }
  IButton->SetTextLimit(Id(kMenuName), kLongestPlayerName);
  IButton->SetText(Id(kMenuAddress), kDefaultAddress);
  IButton->SetText(Id(kMenuName), kDefaultName);
  IButton->SetCurrentValue(Id(kMenuVolume), kMenuVolumeRange);
  clicked = MenuChoice::kNone;
  return true;
}

// Shows the menu again, with a line of news under the buttons.
void Menu::Show(const std::string& news) {
  message = news;
  IButton->SetLayer(0);
  clicked = MenuChoice::kNone;
  pageDirty = true;
  MoveFocus(focus);  // a text field that had the focus takes the keys again
}

// Hides the buttons while a game is played.
void Menu::Hide() {
  IButton->SetFocus(-1);
  IButton->SetLayerVisibility(0, 0);
}

// Keyboard navigation and the focus under the mouse for one event; Escape chooses to quit.
void Menu::HandleEvent(const SDL_Event& event) {
  if (event.type == SDL_QUIT) clicked = MenuChoice::kQuit;
  if (event.type == SDL_MOUSEMOTION) FocusUnder(event.motion.x, event.motion.y);
  if (event.type == SDL_MOUSEBUTTONDOWN) FocusUnder(event.button.x, event.button.y);
  if (event.type == SDL_KEYDOWN) HandleKey(event.key.keysym.sym);
}

// The choice Return picks now (none on the slider).
MenuChoice Menu::Focus() const { return ChoiceOf(FocusedButton()); }

// Draws what changed: the page when it must, then the buttons (running their callbacks).
void Menu::Render() {
  const bool field = kMenuButtons[focus].type == BTYPE_INPUTTEXT;
  if (field && IButton->GetFocus() != Id(kMenuButtons[focus].name)) MoveFocus(focus);  // a click beside it
  if (pageDirty) {
    DrawPage();
    pageDirty = false;
    IButton->ForceDraw();
  }
  IButton->Draw();
}

// The choice made since the last call, if any.
MenuChoice Menu::TakeChoice() {
  const MenuChoice choice = clicked;
  clicked = MenuChoice::kNone;
  return choice;
}

// The server address typed in.
std::string Menu::Address() const {
  const char* text = IButton->GetText(Id(kMenuAddress));
  return text ? text : "";
}

// The player name typed in.
std::string Menu::Name() const {
  const char* text = IButton->GetText(Id(kMenuName));
  return text ? text : "";
}

// The volume on the slider, 0 to 128.
int Menu::Volume() const { return std::max(0, IButton->GetCurrentValue(Id(kMenuVolume))); }

// The screen position and image size of a button (zero size when it is not loaded).
SDL_Rect Menu::ButtonArea(const char* name) const {
  for (const MenuButton& button : kMenuButtons) {
    if (std::string(button.name) != name) continue;
    SDL_Surface* image = IButton->GetSurface(Id(name), 1);
    return {static_cast<Sint16>(button.x), static_cast<Sint16>(button.y), static_cast<Uint16>(image ? image->w : 0),
            static_cast<Uint16>(image ? image->h : 0)};
  }
  return {0, 0, 0, 0};
}
