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

/// @file
/// Layered GUI buttons through `IButton`: normal, complex, check, slider, progress bar,
/// text input.

struct scInternalButton;
class Tessarix_CFont;

/// Button types, with the images each needs besides the name + "_n", "_p", "_o" tiles.
enum {
  /// Images normal, pressed, off.
  BTYPE_NORMAL = 0x01,    // normal, pressed, off
  /// As BTYPE_NORMAL (kept for old definitions).
  BTYPE_ICON = 0x02,      // as normal (kept for old definitions)
  /// Also name + "_s", the image under the mouse.
  BTYPE_COMPLEX = 0x04,   // also name + "_s", the image under the mouse
  /// Normal = track, pressed = knob; the mouse drags the value between 0 and the range.
  BTYPE_SLIDER = 0x08,    // normal = track, pressed = knob; range and value
  /// Normal = filled cell, pressed = empty cell; range cells, value of them filled.
  BTYPE_PROGRESS = 0x10,  // normal = filled cell, pressed = empty cell; range cells, value filled
  /// Normal = unchecked, pressed = checked; a click toggles.
  BTYPE_CHECK = 0x20,     // normal = unchecked, pressed = checked
  /// Normal = idle, pressed = editing (it has the keyboard focus); a line of up to 31
  /// characters typed on the keyboard.
  BTYPE_INPUTTEXT = 0x40  // normal = idle, pressed = editing (keyboard focus); up to 31 characters
};

/// Button states; a check button reports its check state instead (1, 4 or 0x10).
enum {
  /// Idle.
  BSTATE_NORMAL = 0x01,
  /// The mouse is over it.
  BSTATE_SELECTED = 0x02,  // the mouse is over it
  /// The left button or its key is held on it.
  BSTATE_PRESSED = 0x04,   // the left button or its key is held on it
  /// Released over it, or its key held long enough: Draw runs its function and returns its ID.
  BSTATE_ACTION = 0x08,    // released over it, or its key held long enough
  /// Ignores mouse and keys until SetState gives it another state.
  BSTATE_DISABLED = 0x10
};

/// Limits of the button tables.
enum {
  /// Layers of working buttons.
  TSX_BUTTON_LAYERS = 3,
  /// Working buttons per layer.
  TSX_BUTTON_LAYER_SLOTS = 32,
  /// Master buttons (templates for Clone).
  TSX_BUTTON_MASTERS = 100,
  /// Longest button name, characters.
  TSX_BUTTON_NAME_MAX = 24,  // longest button name, characters
  /// Longest input text, characters.
  TSX_BUTTON_TEXT_MAX = 31   // longest input text, characters
};

/// A button definition: what Create takes and what a package stores as a "BUT" block.
/// Creation ignores bVisible and bClon (a new button is always visible).
struct IButtonNew {
  /// Called on the main thread, from Draw, when the button is actioned; null for none;
  /// never stored.
  void (*ButtonFunc)();  // called when the button is actioned; never stored
  /// SDL key symbol (up to 321) that actions it too; 0 = none.
  Uint16 key;            // SDL key symbol that actions it too; 0 = none
  /// One of the BTYPE_ values.
  Uint8 type;            // one of BTYPE_*
  /// 0xRRGGBB outline drawn while the mouse is over it; 0 = none.
  Uint32 color_select;   // 0xRRGGBB outline drawn under the mouse; 0 = none
  ///@{
  /// Position of the top-left corner on the screen.
  Uint16 posx, posy;
  ///@}
  /// Slider / progress bar: maximum value or number of cells (up to 255); check button:
  /// its check state.
  Sint16 range;          // slider / progress: maximum value or number of cells
  /// Stored with the definition; creation ignores it (use SetVisible).
  char bVisible;
  /// Stored with the definition; creation ignores it.
  char bClon;
  /// Slider / progress bar: current value, 0..range.
  int cvalue;            // slider / progress: current value 0..range
};

/// The button manager: three layers of 32 working buttons (IDs 1..32, 101..132, 201..232)
/// and 100 master buttons that serve as templates for clones sharing their images. Images
/// are "TILB" tiles in a package: name + "_n" (normal), "_p" (pressed), "_o" (off) and for
/// complex buttons "_s" (under the mouse). The engine updates the states once per logic
/// frame; the game calls Draw in its render callback. One instance behind ::IButton; main
/// thread only. Unknown IDs are ignored (getters answer -1 or null).
class Tessarix_IButton {
 public:
  /// Made by Tessarix.Init with no buttons; layer 0 current and visible.
  Tessarix_IButton();
  /// Frees every button. Deleted by Tessarix.Quit.
  ~Tessarix_IButton();
  /// Not copyable: there is one button manager.
  Tessarix_IButton(const Tessarix_IButton&) = delete;
  /// Not copyable: there is one button manager.
  Tessarix_IButton& operator=(const Tessarix_IButton&) = delete;

  /// Creates a button from @p def with its images loaded from package @p dpf. @p master 0
  /// places it in the first free slot of the current layer, any other value makes it a
  /// master (a template for Clone, not drawn). Returns the new ID, or -1 (no free slot,
  /// bad definition, missing images).
  int Create(IButtonNew* def, const char* name, unsigned char master, const char* dpf);
  /// Reads the "BUT" definition @p name from @p dpf and creates the button as Create does.
  /// Returns the ID, or -1.
  int Load(const char* dpf, const char* name, unsigned char master);
  /// Reads the "BUT" definition @p name into @p out (function null). 1 read, else 0.
  unsigned char LoadHeader(const char* dpf, const char* name, IButtonNew* out);
  /// Checks @p def against the images in the existing package @p dpf and stores it as the
  /// "BUT" block @p name. 1 stored; 0 for a missing argument, a bad type, a package that
  /// cannot be opened, a name of 25 characters or more, or a failed write; 2, 3, 4 when the
  /// "_n", "_p", "_o" image is missing; 5 when a complex button lacks "_s"; 6 for a key above
  /// 321; 7 for a range above 255 or a value outside 0..range.
  unsigned char Save(const char* dpf, const char* name, IButtonNew* def);
  /// Removes the stored definition @p name and its images from @p dpf (note: name first).
  /// 1 when the definition was found, else 0.
  unsigned char Delete(const char* name, const char* dpf);
  /// Copies master @p masterID into the first free slot of the current layer, sharing its
  /// images. Returns the clone's ID, or -1.
  int Clone(int masterID);
  /// Frees one working button.
  void Remove(int id);
  /// Frees every button of the current layer.
  void RemoveAll();
  /// Buttons in the layers, clones included.
  int GetNum();

  /// Moves a button and its images.
  void SetPosition(int id, int x, int y);
  /// Sets the function called when the button is actioned; null for none.
  void SetFunction(int id, void (*function)());
  /// Sets the colour key of each of the button's images as a pixel value; 0 turns it off.
  void SetColorKey(int id, int key);
  /// Sets the colour key of each of the button's images to that colour.
  void SetColorKey(int id, char red, char green, char blue);
  /// Sets the per-surface alpha (0..255) of each of the button's images.
  void SetAlpha(int id, int alpha);
  /// The button's image: 1 normal, 2 pressed, 3 off, 4 selected; still the button's. Null
  /// for another value, an unknown ID or a missing image.
  SDL_Surface* GetSurface(int id, int which);

  /// In the render callback: draws the buttons of the visible layers when something changed
  /// (or ForceDraw asked), runs the function of an actioned button, and returns that
  /// button's ID, or -1 when none was actioned.
  int Draw();
  /// Makes the next Draw redraw every button, after the game drew over them.
  void ForceDraw();
  /// The ID of the first button, over the visible layers, that the mouse is over (or that
  /// is pressed); -1 when none.
  int WhoIsSelected();
  /// Makes layer 0..2 the current one (where new buttons go) and the only visible one.
  void SetLayer(char layer);
  /// Shows (1) or hides (0) layer 0..2.
  void SetLayerVisibility(char layer, char visible);
  /// Shows or hides one button.
  void SetVisible(int id, unsigned char visible);
  /// Sets a BSTATE_ value (others are ignored). On a check button BSTATE_DISABLED disables
  /// it, keeping its check state; another value sets the check state (BSTATE_NORMAL
  /// unchecked, BSTATE_PRESSED checked), or on a disabled one brings the kept state back.
  void SetState(int id, char state);
  /// The button's state; a check button's check state (1, 4 or 0x10); -1 for an unknown ID.
  int GetState(int id);

  /// Slider or progress bar: sets the value, capped at the range.
  void SetCurrentValue(int id, int value);
  /// Slider or progress bar: the value; -1 for other buttons.
  int GetCurrentValue(int id);
  /// Slider or progress bar: the range; -1 for other buttons.
  int GetRange(int id);

  /// Input text: the font its text is drawn and measured with (the caller keeps it alive).
  void SetTextFont(int id, Tessarix_CFont* font);
  /// Input text: where the text goes, relative to the button's position.
  void SetTextRect(int id, SDL_Rect* rect);
  /// Input text: sets the text (cut to what fits, up to 31 characters); set the font first.
  void SetText(int id, const char* text);
  /// Input text: the button's own text buffer, valid while the button exists; null for
  /// other buttons.
  char* GetText(int id);
  /// The most characters an input text takes, 1 to 31 (31 unless set); a longer text is cut.
  void SetTextLimit(int id, int characters);
  /// Keyboard focus: the input text that takes the typed characters (each key press once,
  /// as the keyboard layout and Shift give it; Backspace and Delete remove the last one; a
  /// held key repeats after 500 ms, 30 times a second). A click on an input text gives it
  /// the focus, a click elsewhere takes it away; -1 (or any other button) takes it away.
  void SetFocus(int id);
  /// The input text with the keyboard focus, or -1 when none has it.
  int GetFocus();

  /// Number of buttons (masters, layer buttons and clones); with @p detail non-zero also
  /// lists them in the log at level 2.
  int Info(int detail);

  /// The manager's private record; not for games.
  scInternalButton* IInternal;

 private:
  friend class Tessarix_Main;
  // Turns this logic frame's mouse and keys into button states.
  void Update();
  // Types a key press the engine delivers into the input text with the focus.
  void TakeEvent(const SDL_Event& event);
};

/// The button manager, created by Tessarix.Init, deleted by Tessarix.Quit; main thread only.
extern Tessarix_IButton* IButton;

#endif  // TESSARIX_BUTTON_H
