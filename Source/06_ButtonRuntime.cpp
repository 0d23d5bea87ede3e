// 06_ButtonRuntime.cpp - layered GUI buttons, runtime side: the logic frame's mouse and
// keys turned into button states, drawing the visible layers with callbacks and the
// actioned ID, layers and visibility, check buttons, sliders, progress bars, text input.
//
// Depends on: 01_Main (mouse, keys, screen), the clock seam, 04_Tile (drawing, which keeps
// the software cursor's protocol), 04_Font (input text), 05_Primitives (selection outline).
// The data side (tables, creation, storage) is 06_Button.cpp.
// Build settings: none.

#include <algorithm>
#include <cstring>

#include "internal/button.h"
#include "internal/clock.h"
#include "tessarix/button.h"
#include "tessarix/core.h"
#include "tessarix/font.h"
#include "tessarix/primitives.h"
#include "tessarix/tile.h"

// ---- Types and constants -------------------------------------------------

namespace {

using tsx::button::Manager;
using tsx::button::Record;

constexpr Uint32 kKeyActivation = 120;   // ms a key is held before it actions its button
constexpr Uint32 kRepeatDelay = 500;     // ms a typing key is held before it repeats
constexpr Uint32 kRepeatInterval = 33;   // ms between two repeats (30 a second)
constexpr int kMostRepeatsPerFrame = 8;  // a long stall types no flood
constexpr Uint32 kBlinkPeriod = 1000;    // text cursor: shown in the first half of each second
constexpr Uint32 kBlinkShown = 500;
constexpr int kSliderMargin = 25;        // the track's ends the knob never covers
constexpr int kTextLimit = TSX_BUTTON_TEXT_MAX;
constexpr char kErase = '\b';            // what Backspace and Delete type
constexpr Uint16 kFirstPrintable = ' ';  // the characters a field takes: ' ' .. '~'
constexpr Uint16 kLastPrintable = '~';

// ---- Internal helpers ----------------------------------------------------

// True for a state value SetState accepts.
bool IsState(int state) {
  return state == BSTATE_NORMAL || state == BSTATE_SELECTED || state == BSTATE_PRESSED || state == BSTATE_ACTION ||
         state == BSTATE_DISABLED;
}

// True for the types that a key can action.
bool TakesKeys(int type) {
  return type == BTYPE_NORMAL || type == BTYPE_ICON || type == BTYPE_COMPLEX || type == BTYPE_CHECK;
}

// True for the types whose range and value are a slider's or a progress bar's.
bool HasValue(int type) { return type == BTYPE_SLIDER || type == BTYPE_PROGRESS; }

// True while that key is held in this logic frame's key state; keys beyond the state
// array (a damaged definition may name any) are never held.
bool KeyHeld(int key) {
  return Tessarix.keystate != nullptr && key > 0 && key < SDLK_LAST && Tessarix.keystate[key] != 0;
}

// True when the mouse lies strictly inside the button's active rectangle.
bool MouseOver(const Record& button) {
  return button.x1 < Tessarix.mouse_x && Tessarix.mouse_x < button.x2 && button.y1 < Tessarix.mouse_y &&
         Tessarix.mouse_y < button.y2;
}

// The state the mouse gives a button in this logic frame.
Uint8 MouseState(const Record& button) {
  if (!MouseOver(button)) return BSTATE_NORMAL;
  const bool leftHeldBefore = (Tessarix.mouse_prevbuttons & SDL_BUTTON_LMASK) != 0;
  if (Tessarix.mouse_buttons == 0 && leftHeldBefore) return BSTATE_ACTION;
  if (Tessarix.mouse_buttons & SDL_BUTTON_LMASK) return BSTATE_PRESSED;
  if (Tessarix.mouse_buttons == 0) return BSTATE_SELECTED;
  return BSTATE_NORMAL;
}

// Applies the button's key: Pressed while held, Action once it has been held 120 ms.
void ApplyKey(const Manager& manager, Record& button) {
  if (button.key == 0 || !KeyHeld(button.key) || manager.textEditing) {
    button.repeatTimer = 0;
    return;
  }
  const Uint32 now = tsx::clock::Ticks();
  if (button.repeatTimer == 0) button.repeatTimer = now;
  if (now <= button.repeatTimer + kKeyActivation) {
    button.state = BSTATE_PRESSED;
  } else {
    button.state = BSTATE_ACTION;
    button.repeatTimer = 0;
  }
}

// Draws a tile onto the screen at that place.
void DrawAt(Tessarix_CTile* image, int x, int y) {
  if (!image) return;
  image->SetPosition(x, y);
  image->Draw(nullptr, 0);
}

// Draws a tile onto the screen where it stands.
void DrawImage(Tessarix_CTile* image) {
  if (image) image->Draw(nullptr, 0);
}

// Room the knob travels over: track width less the knob and both margins.
int KnobTravel(const Record& slider) {
  if (!slider.normal || !slider.pressed) return 0;
  return slider.normal->GetSizeX() - slider.pressed->GetSizeX() - 2 * kSliderMargin;
}

// Draws the track and the knob at the slider's value (at the track's start when the track
// leaves the knob no room or the range is empty).
void DrawSliderAtValue(Record& slider) {
  Tessarix_CTile* track = slider.normal;
  Tessarix_CTile* knob = slider.pressed;
  if (!track || !knob) return;
  DrawImage(track);
  const int travel = KnobTravel(slider);
  const int offset = travel > 0 && slider.range > 0 ? slider.value * travel / slider.range : 0;
  slider.knobX = offset + kSliderMargin + track->GetPosX();
  slider.knobY = track->GetSizeY() / 2 - knob->GetSizeY() / 2 + track->GetPosY();
  DrawAt(knob, slider.knobX, slider.knobY);
}

// Takes a pressed slider's value from the mouse, within 0..range.
void SlideToMouse(Record& slider) {
  const int travel = KnobTravel(slider);
  if (travel <= 0 || !slider.normal) return;
  const int value = slider.range * (Tessarix.mouse_x - slider.normal->GetPosX() - kSliderMargin) / travel;
  slider.value = std::clamp(value, 0, std::max(0, int{slider.range}));
}

// Draws a progress bar: range cells from the position, the first value ones filled.
void DrawBar(Record& bar, Tessarix_CTile* filled, Tessarix_CTile* empty) {
  if (!filled || !empty) return;
  const int x0 = filled->GetPosX(), y0 = filled->GetPosY(), cell = filled->GetSizeX();
  for (int i = 0; i < bar.range; ++i) DrawAt(i < bar.value ? filled : empty, x0 + i * cell, y0);
  filled->SetPosition(x0, y0);
  empty->SetPosition(x0, y0);
}

// The image that shows a check button's check state.
Tessarix_CTile* CheckImage(const Record& check) { return check.range == BSTATE_NORMAL ? check.normal : check.pressed; }

// Draws an input text's string clipped to its text rectangle.
void DrawText(Record& field) {
  if (!field.font) return;
  SDL_Rect clip = field.textRect;
  field.font->PutString(Tessarix.screen, field.textRect.x, field.textRect.y, field.text, &clip);
}

// Width of a text in the field's font; 0 without a font.
int TextWidth(const Record& field, const char* text) { return field.font ? field.font->StringWidth(text) : 0; }

// Draws the input text with the keyboard focus: the pressed image, the text and a
// blinking cursor at its end.
void DrawEditing(Record& field) {
  DrawImage(field.pressed);
  if (!field.font) return;
  SDL_Rect clip = field.textRect;
  const Uint8 blink = (tsx::clock::Ticks() % kBlinkPeriod) <= kBlinkShown ? 1 : 0;
  field.font->PutStringWithCursor(Tessarix.screen, field.textRect.x, field.textRect.y, field.text,
                                  static_cast<int>(std::strlen(field.text)), &clip, blink);
}

// The character a key press types: its layout's printable character, '\b' for Backspace
// and Delete, 0 for the others.
char TypedCharacter(const SDL_keysym& key) {
  if (key.sym == SDLK_BACKSPACE || key.sym == SDLK_DELETE) return kErase;
  if (key.unicode >= kFirstPrintable && key.unicode <= kLastPrintable) return static_cast<char>(key.unicode);
  return 0;
}

// While the key that typed last is held, types its character again: first after 500 ms,
// then 30 times a second.
void RepeatTyping(Manager& manager, Record& field) {
  if (manager.typedKey == SDLK_UNKNOWN) return;
  if (!KeyHeld(manager.typedKey)) {
    manager.typedKey = SDLK_UNKNOWN;
    return;
  }
  const Uint32 now = tsx::clock::Ticks();
  for (int repeat = 0; repeat < kMostRepeatsPerFrame && static_cast<Sint32>(now - manager.repeatDue) >= 0; ++repeat) {
    tsx::button::TypeInto(field, manager.typedCharacter);
    manager.repeatDue += kRepeatInterval;
    manager.redrawPending = true;
  }
  if (static_cast<Sint32>(now - manager.repeatDue) >= 0) manager.repeatDue = now + kRepeatInterval;
}

// A click (Action) on an input text gives it the keyboard focus.
void FocusByMouse(Manager& manager, const Record& button) {
  if (button.type == BTYPE_INPUTTEXT && button.state == BSTATE_ACTION && manager.focus != button.id) {
    manager.focus = button.id;
    manager.typedKey = SDLK_UNKNOWN;
    SDL_EnableUNICODE(1);
    manager.redrawPending = true;
  }
}

// A new left press outside the focused field takes the focus away.
void DropFocusOnPressElsewhere(Manager& manager) {
  const bool newPress = (Tessarix.mouse_buttons & SDL_BUTTON_LMASK) && !(Tessarix.mouse_prevbuttons & SDL_BUTTON_LMASK);
  const Record* field = tsx::button::FocusedField(manager);
  if (!newPress || !field || MouseOver(*field)) return;
  manager.focus = -1;
  manager.redrawPending = true;
}

// Asks for a redraw when the focused field's text cursor changes its phase.
void FollowBlink(Manager& manager) {
  if (!tsx::button::FocusedField(manager)) return;
  const bool shown = (tsx::clock::Ticks() % kBlinkPeriod) <= kBlinkShown;
  if (shown != manager.blinkShown) manager.redrawPending = true;
  manager.blinkShown = shown;
}

// A slider follows the mouse while the left button stays held after a press on it, even
// off the track; the value is taken in the logic frame, so a drag moves the knob at once.
void DragSlider(Manager& manager, Record& slider) {
  const bool leftHeld = (Tessarix.mouse_buttons & SDL_BUTTON_LMASK) != 0;
  if (slider.state == BSTATE_PRESSED) slider.dragging = true;
  if (!slider.dragging) return;
  if (!leftHeld) {
    slider.dragging = false;
    return;
  }
  slider.state = BSTATE_PRESSED;
  const int before = slider.value;
  SlideToMouse(slider);
  if (slider.value != before) manager.redrawPending = true;
}

// Draws a button that is not actioned, by its state and type.
void DrawByState(const Manager& manager, Record& button) {
  const Uint8 state = button.state == BSTATE_ACTION ? Uint8{BSTATE_NORMAL} : button.state;
  switch (button.type) {
    case BTYPE_SLIDER:
      if (state == BSTATE_DISABLED) DrawImage(button.off);
      else if (state == BSTATE_SELECTED) {
        DrawImage(button.normal);
        DrawAt(button.pressed, button.knobX, button.knobY);
      } else {
        if (state == BSTATE_PRESSED) SlideToMouse(button);
        DrawSliderAtValue(button);
      }
      return;
    case BTYPE_PROGRESS:
      if (state == BSTATE_DISABLED) DrawBar(button, button.off, button.off);
      else if (state == BSTATE_NORMAL) DrawBar(button, button.normal, button.pressed);
      else if (state == BSTATE_SELECTED) DrawImage(button.normal);
      return;
    case BTYPE_CHECK:
      DrawImage(state == BSTATE_DISABLED ? button.off : CheckImage(button));
      return;
    case BTYPE_INPUTTEXT:
      if (state == BSTATE_DISABLED) DrawImage(button.off);
      else if (manager.focus == button.id) DrawEditing(button);
      else {
        DrawImage(state == BSTATE_PRESSED ? button.pressed : button.normal);
        DrawText(button);
      }
      return;
    default:  // normal, icon, complex
      if (state == BSTATE_DISABLED) DrawImage(button.off);
      else if (state == BSTATE_PRESSED) DrawImage(button.pressed);
      else if (state == BSTATE_SELECTED && button.type == BTYPE_COMPLEX) DrawImage(button.selected);
      else DrawImage(button.normal);
      if (state == BSTATE_SELECTED && button.type != BTYPE_COMPLEX && button.rectColor != 0 && IPrimitives &&
          Tessarix.screen)
        IPrimitives->Rect(Tessarix.screen, button.x1, button.x2, button.y1, button.y2, button.rectColor);
      return;
  }
}

// Draws an actioned button: runs its callback, toggles a check button, draws its image.
// True when the action counts for the result.
bool DrawAction(Record& button) {
  button.actionHandled = true;
  if (button.type == BTYPE_PROGRESS) {
    DrawImage(button.normal);
    return false;
  }
  if (button.type == BTYPE_CHECK) {
    const bool wasUnchecked = button.range == BSTATE_NORMAL;
    button.range = wasUnchecked ? BSTATE_PRESSED : BSTATE_NORMAL;
    DrawImage(wasUnchecked ? button.normal : button.pressed);
    return true;
  }
  // The callback may remove the button: its slot then holds no images and draws nothing.
  if (button.callback) button.callback();
  if (button.type == BTYPE_SLIDER) DrawSliderAtValue(button);
  else DrawImage(button.normal);
  return true;
}

}  // namespace

// ---- Shared with the data side ---------------------------------------------

namespace tsx::button {

// Turns this logic frame's mouse and keys (from the engine object) into button states.
void UpdateStates(Manager& manager) {
  DropFocusOnPressElsewhere(manager);
  for (int layer = 0; layer < kLayers; ++layer) {
    if (!manager.layerVisible[layer]) continue;
    for (Record& button : manager.layers[layer]) {
      if (button.free || !button.visible || button.state == BSTATE_DISABLED) continue;
      button.lastState = button.state;
      button.state = MouseState(button);
      button.actionHandled = false;
      if (button.type == BTYPE_SLIDER) DragSlider(manager, button);
      FocusByMouse(manager, button);
      if (TakesKeys(button.type)) ApplyKey(manager, button);
      if (button.state != button.lastState) manager.redrawPending = true;
    }
  }
  Record* field = FocusedField(manager);
  manager.textEditing = field != nullptr;
  if (field) RepeatTyping(manager, *field);
  FollowBlink(manager);
}

// The input text with the keyboard focus; null when none has it.
Record* FocusedField(Manager& manager) {
  Record* field = manager.focus > 0 ? UsedButton(manager, manager.focus) : nullptr;
  return field && field->type == BTYPE_INPUTTEXT && field->visible && manager.layerVisible[(manager.focus - 1) / kLayerIdStep]
             ? field
             : nullptr;
}

// Types one character into a field ('\b' removes the last one) when it fits in its limit
// and, with a font, in its text rectangle.
void TypeInto(Record& field, char character) {
  const std::size_t length = std::strlen(field.text);
  if (character == kErase) {
    if (length > 0) field.text[length - 1] = '\0';
    return;
  }
  if (length >= static_cast<std::size_t>(field.textLimit)) return;
  const char typed[2] = {character, '\0'};
  if (field.font && TextWidth(field, field.text) + TextWidth(field, typed) >= field.textRect.w - 1) return;
  field.text[length] = character;
  field.text[length + 1] = '\0';
}

}  // namespace tsx::button

// ---- Public interface ----------------------------------------------------

// Turns this logic frame's mouse and keys into button states (called by the engine).
void Tessarix_IButton::Update() { tsx::button::UpdateStates(*IInternal); }

// Redraws the visible layers when needed; the ID of the button actioned, or -1.
int Tessarix_IButton::Draw() {
  Manager& manager = *IInternal;
  if (Tessarix.screen && (Tessarix.screen->flags & SDL_DOUBLEBUF)) manager.redrawPending = true;
  if (!manager.redrawPending) return -1;
  manager.redrawPending = false;
  int result = -1;
  for (int layer = 0; layer < tsx::button::kLayers; ++layer) {
    if (!manager.layerVisible[layer]) continue;
    for (Record& button : manager.layers[layer]) {
      if (button.free || !button.visible) continue;
      // Clones share their master's tiles: each button puts them at its own place first.
      tsx::button::PlaceImages(button);
      const int id = button.id;
      if (button.state == BSTATE_ACTION && !button.actionHandled) {
        if (DrawAction(button)) result = id;
      } else {
        DrawByState(manager, button);
      }
    }
  }
  return result;
}

// Types a delivered key press into the focused input text, and remembers the key for the repeat.
void Tessarix_IButton::TakeEvent(const SDL_Event& event) {
  Manager& manager = *IInternal;
  Record* field = tsx::button::FocusedField(manager);
  if (!field || event.type != SDL_KEYDOWN) return;
  const char character = TypedCharacter(event.key.keysym);
  if (character == 0) return;
  tsx::button::TypeInto(*field, character);
  manager.typedKey = event.key.keysym.sym;
  manager.typedCharacter = character;
  manager.repeatDue = tsx::clock::Ticks() + kRepeatDelay;
  manager.redrawPending = true;
}

// Gives the keyboard focus to an input text; any other ID takes it away.
void Tessarix_IButton::SetFocus(int id) {
  Manager& manager = *IInternal;
  const Record* button = id > 0 ? tsx::button::UsedButton(manager, id) : nullptr;
  const int focus = button && button->type == BTYPE_INPUTTEXT ? id : -1;
  if (focus == manager.focus) return;
  manager.focus = focus;
  manager.typedKey = SDLK_UNKNOWN;
  manager.redrawPending = true;
  if (focus > 0) SDL_EnableUNICODE(1);
}

// The input text with the keyboard focus, or -1.
int Tessarix_IButton::GetFocus() {
  const Record* field = tsx::button::FocusedField(*IInternal);
  return field ? field->id : -1;
}

// The most characters an input text takes (1 to 31); a longer text is cut.
void Tessarix_IButton::SetTextLimit(int id, int characters) {
  Record* field = tsx::button::UsedButton(*IInternal, id);
  if (!field || field->type != BTYPE_INPUTTEXT) return;
  field->textLimit = std::clamp(characters, 1, kTextLimit);
  if (std::strlen(field->text) > static_cast<std::size_t>(field->textLimit)) field->text[field->textLimit] = '\0';
  IInternal->redrawPending = true;
}

// Requests a redraw at the next Draw.
void Tessarix_IButton::ForceDraw() { IInternal->redrawPending = true; }

// ID of the first visible button under the mouse (Selected, Pressed, or Disabled); -1 if none.
int Tessarix_IButton::WhoIsSelected() {
  Manager& manager = *IInternal;
  for (int layer = 0; layer < tsx::button::kLayers; ++layer) {
    if (!manager.layerVisible[layer]) continue;
    for (const Record& button : manager.layers[layer]) {
      if (button.free || !button.visible) continue;
      const bool hovered = button.state == BSTATE_SELECTED || button.state == BSTATE_PRESSED;
      if (hovered || (button.state == BSTATE_DISABLED && MouseOver(button))) return button.id;
    }
  }
  return -1;
}

// Makes that layer (0..2) the current one and the only one shown.
void Tessarix_IButton::SetLayer(char layer) {
  Manager& manager = *IInternal;
  if (layer < 0 || layer >= tsx::button::kLayers) return;
  manager.layerVisible.fill(false);
  manager.currentLayer = layer;
  manager.layerVisible[layer] = true;
}

// Shows (1) or hides (0) one layer.
void Tessarix_IButton::SetLayerVisibility(char layer, char visible) {
  if (layer < 0 || layer >= tsx::button::kLayers) return;
  IInternal->layerVisible[layer] = visible > 0;
}

// Shows or hides one button.
void Tessarix_IButton::SetVisible(int id, unsigned char visible) {
  if (Record* button = tsx::button::UsedButton(*IInternal, id)) button->visible = visible != 0;
}

// Sets a button's state; a check button keeps its check state apart (see GetState).
void Tessarix_IButton::SetState(int id, char state) {
  Record* button = tsx::button::UsedButton(*IInternal, id);
  if (!button || !IsState(state)) return;
  button->actionHandled = false;
  if (button->type != BTYPE_CHECK) {
    button->state = static_cast<Uint8>(state);
    return;
  }
  const bool disabled = button->state == BSTATE_DISABLED && button->range == BSTATE_DISABLED;
  if (state == BSTATE_DISABLED) {
    if (disabled) return;  // the check state saved on the first disabling stays
    button->value = button->range;
    button->state = BSTATE_DISABLED;
    button->range = BSTATE_DISABLED;
  } else if (disabled) {
    button->range = static_cast<Sint16>(button->value);
    button->state = static_cast<Uint8>(button->value);
  } else {
    button->range = state;
  }
}

// A button's state, a check button's check state; -1 without a button.
int Tessarix_IButton::GetState(int id) {
  Record* button = tsx::button::UsedButton(*IInternal, id);
  if (!button) return -1;
  return button->type == BTYPE_CHECK ? button->range : button->state;
}

// Sets a slider's or progress bar's value, within 0..range.
void Tessarix_IButton::SetCurrentValue(int id, int value) {
  Record* button = tsx::button::UsedButton(*IInternal, id);
  if (!button || !HasValue(button->type)) return;
  button->value = std::max(0, std::min(value, int{button->range}));
}

// A slider's or progress bar's value; -1 for other buttons.
int Tessarix_IButton::GetCurrentValue(int id) {
  Record* button = tsx::button::UsedButton(*IInternal, id);
  return button && HasValue(button->type) ? button->value : -1;
}

// A slider's or progress bar's range; -1 for other buttons.
int Tessarix_IButton::GetRange(int id) {
  Record* button = tsx::button::UsedButton(*IInternal, id);
  return button && HasValue(button->type) ? button->range : -1;
}

// Sets an input text's font and centres the text vertically for it.
void Tessarix_IButton::SetTextFont(int id, Tessarix_CFont* font) {
  Record* button = tsx::button::UsedButton(*IInternal, id);
  if (!button || !font || button->type != BTYPE_INPUTTEXT) return;
  button->font = font;
  tsx::button::CentreTextOnFont(*button);
}

// Sets an input text's text rectangle, relative to the button's position.
void Tessarix_IButton::SetTextRect(int id, SDL_Rect* rect) {
  Record* button = tsx::button::UsedButton(*IInternal, id);
  if (!button || !rect || button->type != BTYPE_INPUTTEXT) return;
  button->textRect =
      SDL_Rect{static_cast<Sint16>(button->x + rect->x), static_cast<Sint16>(button->y + rect->y), rect->w, rect->h};
}

// Sets an input text's text: at most its limit of characters (31 unless set), cut until it fits with room for the cursor.
void Tessarix_IButton::SetText(int id, const char* text) {
  Record* button = tsx::button::UsedButton(*IInternal, id);
  if (!button || !text || button->type != BTYPE_INPUTTEXT) return;
  std::strncpy(button->text, text, static_cast<std::size_t>(button->textLimit));
  button->text[button->textLimit] = '\0';
  IInternal->redrawPending = true;
  if (!button->font) return;
  const int room = button->textRect.w - button->font->StringWidth("m");
  std::size_t length = std::strlen(button->text);
  while (length > 0 && button->font->StringWidth(button->text) > room) button->text[--length] = '\0';
}

// An input text's text buffer; null for other buttons.
char* Tessarix_IButton::GetText(int id) {
  Record* button = tsx::button::UsedButton(*IInternal, id);
  return button && button->type == BTYPE_INPUTTEXT ? button->text : nullptr;
}
