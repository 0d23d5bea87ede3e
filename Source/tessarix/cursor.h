// tessarix/cursor.h - the software mouse cursor.
//
// ICursor->Init();                           // after Tessarix.SetVideoMode
// char arrow = ICursor->Load("graficos.dpf", "flecha", TSX_CURSOR_NORMAL);
// ICursor->Select(arrow);
// ICursor->Show();                           // the engine draws it on every frame

#ifndef TESSARIX_CURSOR_H
#define TESSARIX_CURSOR_H

#include <SDL/SDL.h>

struct scInternalCursor;

// Hot-spot types of a cursor image: where the mouse point lies inside it.
enum {
  TSX_CURSOR_NORMAL = 0,        // top-left corner
  TSX_CURSOR_HOTSPOT_X = 1,     // top-right corner
  TSX_CURSOR_HOTSPOT_Y = 2,     // bottom-left corner
  TSX_CURSOR_HOTSPOT_XY = 3,    // bottom-right corner
  TSX_CURSOR_CENTER = 4         // centre
};

// The software mouse cursor: up to 20 images drawn into the screen at the mouse position.
// Everything that draws onto the screen calls RestoreBG before and CopyBG after (when
// RestoreBG returned 1), so the cursor never ends up in the game's image.
class Tessarix_ICursor {
 public:
  Tessarix_ICursor();
  ~Tessarix_ICursor();
  Tessarix_ICursor(const Tessarix_ICursor&) = delete;
  Tessarix_ICursor& operator=(const Tessarix_ICursor&) = delete;

  void Init();
  void Close();
  char Create(const char* file, char type);
  char Create(SDL_Surface* surface, char type);
  char Load(const char* dpf, const char* name, char type);
  void Delete(char slot);
  void Select(char slot);
  void ChangeType(char slot, char type);
  void Show();
  void Hide();
  void Invalidate();
  void ClipRegion(int x1, int y1, int x2, int y2);
  void AutoRestore(char on);
  void SetSmooth(char on);
  void Info();

  // Drawing cooperation for the modules that draw onto the screen.
  int RestoreBG(SDL_Rect* area);
  void CopyBG();

  scInternalCursor* IInternal;

 private:
  friend class Tessarix_Main;
  void Update();
  void SaveCoordinates(int x, int y);
};


// Created by Tessarix.Init, deleted by Tessarix.Quit.
extern Tessarix_ICursor* ICursor;

#endif  // TESSARIX_CURSOR_H
