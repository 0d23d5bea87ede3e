// tessarix/button.h - layered GUI buttons: normal, complex, check, slider, progress bar, text input.
//
// int play = IButton->Load("menu.dpf", "jugar", 0);         // images "jugar_n", "_p", "_o"
// IButton->SetFunction(play, StartGame);                     // called when it is clicked
// IButton->SetPosition(play, 270, 200);
// int clicked = IButton->Draw();                             // in the render callback
// if (clicked == play) ...                                   // -1 when nothing was actioned

#ifndef TESSARIX_BUTTON_H
#define TESSARIX_BUTTON_H

#include <SDL/SDL.h>

struct scInternalButton;
class Tessarix_CFont;

// Button types, with the images each needs besides the name + "_n", "_p", "_o" tiles.
enum {
  BTYPE_NORMAL = 0x01,    // normal, pressed, off
  BTYPE_ICON = 0x02,      // as normal (kept for old definitions)
  BTYPE_COMPLEX = 0x04,   // also name + "_s", the image under the mouse
  BTYPE_SLIDER = 0x08,    // normal = track, pressed = knob; range and value
  BTYPE_PROGRESS = 0x10,  // normal = filled cell, pressed = empty cell; range cells, value filled
  BTYPE_CHECK = 0x20,     // normal = unchecked, pressed = checked
  BTYPE_INPUTTEXT = 0x40  // normal = idle, pressed = editing (keyboard focus); up to 31 characters
};

// Button states; a check button reports its check state instead (1, 4 or 0x10).
enum {
  BSTATE_NORMAL = 0x01,
  BSTATE_SELECTED = 0x02,  // the mouse is over it
  BSTATE_PRESSED = 0x04,   // the left button or its key is held on it
  BSTATE_ACTION = 0x08,    // released over it, or its key held long enough
  BSTATE_DISABLED = 0x10
};

// Limits of the button tables.
enum {
  TSX_BUTTON_LAYERS = 3,
  TSX_BUTTON_LAYER_SLOTS = 32,
  TSX_BUTTON_MASTERS = 100,
  TSX_BUTTON_NAME_MAX = 24,  // longest button name, characters
  TSX_BUTTON_TEXT_MAX = 31   // longest input text, characters
};

// A button definition: what Create takes and what a package stores as a "BUT" block.
// Creation ignores bVisible and bClon (a new button is always visible).
struct IButtonNew {
  void (*ButtonFunc)();  // called when the button is actioned; never stored
  Uint16 key;            // SDL key symbol that actions it too; 0 = none
  Uint8 type;            // one of BTYPE_*
  Uint32 color_select;   // 0xRRGGBB outline drawn under the mouse; 0 = none
  Uint16 posx, posy;
  Sint16 range;          // slider / progress: maximum value or number of cells
  char bVisible;
  char bClon;
  int cvalue;            // slider / progress: current value 0..range
};

// The button manager: three layers of 32 working buttons (IDs 1..32, 101..132, 201..232)
// and 100 master buttons that serve as templates for clones sharing their images.
class Tessarix_IButton {
 public:
  Tessarix_IButton();
  ~Tessarix_IButton();
  Tessarix_IButton(const Tessarix_IButton&) = delete;
  Tessarix_IButton& operator=(const Tessarix_IButton&) = delete;

  // Creation, storage and removal. master = 0: a working button in the current layer.
  int Create(IButtonNew* def, const char* name, unsigned char master, const char* dpf);
  int Load(const char* dpf, const char* name, unsigned char master);
  unsigned char LoadHeader(const char* dpf, const char* name, IButtonNew* out);
  unsigned char Save(const char* dpf, const char* name, IButtonNew* def);
  unsigned char Delete(const char* name, const char* dpf);
  int Clone(int masterID);
  void Remove(int id);
  void RemoveAll();
  int GetNum();

  // Geometry and images.
  void SetPosition(int id, int x, int y);
  void SetFunction(int id, void (*function)());
  void SetColorKey(int id, int key);
  void SetColorKey(int id, char red, char green, char blue);
  void SetAlpha(int id, int alpha);
  // 1 normal, 2 pressed, 3 off, 4 selected image; null when absent.
  SDL_Surface* GetSurface(int id, int which);

  // Drawing, layers and states.
  int Draw();
  void ForceDraw();
  int WhoIsSelected();
  void SetLayer(char layer);
  void SetLayerVisibility(char layer, char visible);
  void SetVisible(int id, unsigned char visible);
  void SetState(int id, char state);
  int GetState(int id);

  // Sliders and progress bars.
  void SetCurrentValue(int id, int value);
  int GetCurrentValue(int id);
  int GetRange(int id);

  // Input text.
  void SetTextFont(int id, Tessarix_CFont* font);
  void SetTextRect(int id, SDL_Rect* rect);
  void SetText(int id, const char* text);
  char* GetText(int id);
  // The most characters an input text takes, 1 to 31 (31 unless set); a longer text is cut.
  void SetTextLimit(int id, int characters);
  // Keyboard focus: the input text that takes the typed characters (each key press once,
  // as the keyboard layout and Shift give it; Backspace and Delete remove the last one; a
  // held key repeats after 500 ms, 30 times a second). A click on an input text gives it
  // the focus, a click elsewhere takes it away; -1 (or any other button) takes it away.
  void SetFocus(int id);
  // The input text with the keyboard focus, or -1.
  int GetFocus();

  // Number of buttons; with detail != 0 also lists them in the log.
  int Info(int detail);

  scInternalButton* IInternal;

 private:
  friend class Tessarix_Main;
  // Turns this logic frame's mouse and keys into button states.
  void Update();
  // Types a key press the engine delivers into the input text with the focus.
  void TakeEvent(const SDL_Event& event);
};

// Created by Tessarix.Init, deleted by Tessarix.Quit.
extern Tessarix_IButton* IButton;

#endif  // TESSARIX_BUTTON_H
