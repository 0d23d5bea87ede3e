// menu.h - the title menu: play on this keyboard, host or join a network game (with the
// server's address and the player's name), the volume, quit. Made of the kit's buttons,
// loaded from the game's package, and written with its font.
//
// One control has the focus and the mark beside it: the mouse moves it to the control it
// points at, Up and Down walk all controls (buttons, text fields, slider). Return picks the
// focused button (joins from a text field); a focused text field takes the typed keys; Left
// and Right turn the volume (outside the text fields); Escape quits.
//
// Depends on: tessarix.h (IButton, Tessarix_CFont, the engine's screen), main.h.
// Build settings: none.

#pragma once

#include <string>

#include <tessarix.h>

// ---- Types and constants -------------------------------------------------

enum class MenuChoice { kNone, kPlay, kHost, kJoin, kQuit };

// The buttons of the menu, as stored in the package ("BUT" blocks and their "TILB" images).
constexpr char kMenuPlay[] = "jugar";
constexpr char kMenuHost[] = "servidor";
constexpr char kMenuJoin[] = "unirse";
constexpr char kMenuQuit[] = "salir";
constexpr char kMenuAddress[] = "direccion";
constexpr char kMenuName[] = "nombre";
constexpr char kMenuVolume[] = "volumen";
constexpr int kMenuVolumeRange = 128;

// Where each button sits, how big its images are and what it says; the asset builder draws
// and stores them from this table.
struct MenuButton {
  const char* name;
  Uint8 type;
  int x, y, width, height;
  const char* label;
};
constexpr MenuButton kMenuButtons[] = {
    {kMenuPlay, BTYPE_NORMAL, 200, 100, 240, 32, "Play on this keyboard"},
    {kMenuHost, BTYPE_NORMAL, 200, 140, 240, 32, "Host a network game"},
    {kMenuJoin, BTYPE_NORMAL, 200, 180, 240, 32, "Join a network game"},
    {kMenuAddress, BTYPE_INPUTTEXT, 250, 226, 190, 24, ""},
    {kMenuName, BTYPE_INPUTTEXT, 250, 258, 190, 24, ""},
    {kMenuVolume, BTYPE_SLIDER, 220, 292, 250, 24, ""},
    {kMenuQuit, BTYPE_NORMAL, 200, 336, 240, 32, "Quit"},
};
constexpr int kMenuButtonCount = sizeof kMenuButtons / sizeof kMenuButtons[0];
constexpr char kDefaultAddress[] = "127.0.0.1";
constexpr char kDefaultName[] = "player";

// ---- Public interface ----------------------------------------------------

class Menu {
 public:
  Menu() = default;
  ~Menu();
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  // Loads the buttons from the package, writing with `font` (not owned); false with a message.
  bool Load(const char* package, Tessarix_CFont* font, std::string* error);
  // Shows the menu again (after a game), with a line of news under the buttons.
  void Show(const std::string& message = "");
  // Hides the buttons while a game is played.
  void Hide();
  // Keyboard navigation and the focus under the mouse for one event; Escape chooses to quit.
  void HandleEvent(const SDL_Event& event);
  // Draws what changed: the page when it must, then the buttons (running their callbacks).
  void Render();
  // The choice made since the last call, if any.
  MenuChoice TakeChoice();

  // The choice Return picks now (none on the slider).
  MenuChoice Focus() const;
  // The name of the control with the focus.
  const char* FocusedButton() const { return kMenuButtons[focus].name; }
  // The text fields and the volume (0 to 128).
  std::string Address() const;
  std::string Name() const;
  int Volume() const;
  // The screen position of a button, for whoever drives the mouse.
  SDL_Rect ButtonArea(const char* name) const;

 private:
  int Id(const char* name) const;
  void DrawPage();
  void MoveFocus(int index);
  void FocusUnder(int x, int y);
  void HandleKey(SDLKey key);

  Tessarix_CFont* font = nullptr;
  int ids[kMenuButtonCount] = {};
  int focus = 0;  // index in kMenuButtons
  bool pageDirty = true;
  std::string message;
};
