// button.h - the private record behind Tessarix_IButton: the layers, the masters and one
// record per button, shared by the data side (06_Button.cpp) and the runtime side
// (06_ButtonRuntime.cpp).

#pragma once

#include <array>

#include "../tessarix/button.h"
#include "../tessarix/font.h"
#include "../tessarix/tile.h"

namespace tsx::button {

inline constexpr int kLayers = TSX_BUTTON_LAYERS;
inline constexpr int kLayerSlots = TSX_BUTTON_LAYER_SLOTS;
inline constexpr int kMasters = TSX_BUTTON_MASTERS;
inline constexpr int kTextSize = TSX_BUTTON_TEXT_MAX + 1;
inline constexpr int kLayerIdStep = 100;  // layer l, slot s: ID l * 100 + s + 1

// One button slot.
struct Record {
  void (*callback)() = nullptr;
  Uint16 key = 0;              // key-state index; 0 = none
  Uint8 type = 0;
  Uint32 rectColor = 0;        // pixel value of the selection outline; 0 = none
  Sint16 x = 0, y = 0;         // top-left corner on the screen
  Sint16 range = 0;            // slider / progress maximum; check button: its check state
  bool visible = false;
  bool cloned = false;         // shares the master's tiles
  int value = 0;               // slider / progress value; check button: state kept while disabled
  int id = 0;
  bool free = true;
  Uint8 state = BSTATE_NORMAL;
  Uint8 lastState = BSTATE_NORMAL;
  Sint16 x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // active rectangle, both ends excluded
  Uint32 repeatTimer = 0;      // tick of the key repeat; 0 = idle
  Tessarix_CTile* normal = nullptr;
  Tessarix_CTile* selected = nullptr;
  Tessarix_CTile* pressed = nullptr;
  Tessarix_CTile* off = nullptr;
  char text[kTextSize] = {};
  Tessarix_CFont* font = nullptr;  // the game's
  SDL_Rect textRect = {0, 0, 0, 0};
  int textLimit = TSX_BUTTON_TEXT_MAX;  // input text: the most characters it takes
  // Where this button last placed its slider knob (clones share the knob image).
  int knobX = 0, knobY = 0;
  // The Action of this logic frame has run its callback (a repeated redraw does not again).
  bool actionHandled = false;
  // A slider pressed and not yet let go: it follows the mouse wherever it goes.
  bool dragging = false;
};

// The manager's state.
struct Manager {
  std::array<bool, kLayers> layerVisible = {true, false, false};
  Record layers[kLayers][kLayerSlots];
  Record masters[kMasters];
  int currentLayer = 0;
  bool redrawPending = true;
  bool textEditing = false;   // an input text has the keyboard focus: other keys rest
  int buttonCount = 0;
  int focus = -1;              // the input text that takes typed keys; -1: none
  SDLKey typedKey = SDLK_UNKNOWN;  // the key held since it typed, for the repeat
  char typedCharacter = 0;         // what it typed; '\b' removes the last character
  Uint32 repeatDue = 0;            // tick of the next repeat
  bool blinkShown = false;         // the text cursor's phase at the last redraw
};

// The input text with the keyboard focus; null when none has it.
Record* FocusedField(Manager& manager);

// Types one character into a field ('\b' removes the last one) when it fits.
void TypeInto(Record& field, char character);

// The working button with that ID, used or not; null for an ID no slot has.
Record* SlotOf(Manager& manager, int id);

// The used working button with that ID; null otherwise.
Record* UsedButton(Manager& manager, int id);

// Turns this logic frame's mouse and keys (from the engine object) into button states.
void UpdateStates(Manager& manager);

// Calls action with each image the button has: normal, pressed, off, selected.
template <typename Action>
void ForEachImage(const Record& button, Action action) {
  for (Tessarix_CTile* image : {button.normal, button.pressed, button.off, button.selected})
    if (image) action(*image);
}

// Places every image of a button at its position (clones share their master's tiles).
void PlaceImages(Record& button);

// Centres an input text's text rectangle vertically for its font and lets it reach the
// bottom of the normal image.
void CentreTextOnFont(Record& button);

}  // namespace tsx::button

struct scInternalButton : tsx::button::Manager {};
