// tessarix/cursor.h - the software mouse cursor.
//
// ICursor->Init();                           // after Tessarix.SetVideoMode
// char arrow = ICursor->Load("graficos.dpf", "flecha", TSX_CURSOR_NORMAL);
// ICursor->Select(arrow);
// ICursor->Show();                           // the engine draws it on every frame

#ifndef TESSARIX_CURSOR_H
#define TESSARIX_CURSOR_H

#include <SDL/SDL.h>

/// @file
/// The software mouse cursor `ICursor`.

struct scInternalCursor;

/// Hot-spot types of a cursor image: where the mouse point lies inside it.
enum {
  /// The top-left corner.
  TSX_CURSOR_NORMAL = 0,        // top-left corner
  /// The top-right corner.
  TSX_CURSOR_HOTSPOT_X = 1,     // top-right corner
  /// The bottom-left corner.
  TSX_CURSOR_HOTSPOT_Y = 2,     // bottom-left corner
  /// The bottom-right corner.
  TSX_CURSOR_HOTSPOT_XY = 3,    // bottom-right corner
  /// The centre.
  TSX_CURSOR_CENTER = 4         // centre
};

/// The software mouse cursor: up to 20 images drawn into the screen at the mouse position.
/// Everything that draws onto the screen calls RestoreBG before and CopyBG after (when
/// RestoreBG returned 1), so the cursor never ends up in the game's image. One instance
/// behind ::ICursor; the engine draws it after the render callback. Main thread only.
/// Slots out of 0..19 or empty are ignored.
class Tessarix_ICursor {
 public:
  /// Made by Tessarix.Init; no image, hidden.
  Tessarix_ICursor();
  /// Calls Close.
  ~Tessarix_ICursor();
  /// Not copyable: there is one cursor.
  Tessarix_ICursor(const Tessarix_ICursor&) = delete;
  /// Not copyable: there is one cursor.
  Tessarix_ICursor& operator=(const Tessarix_ICursor&) = delete;

  /// Call after Tessarix.SetVideoMode: hides the system pointer, limits the mouse to the
  /// screen, puts it in the centre, and saves the background under the cursor unless the
  /// screen is double-buffered (redrawn every frame). Without a screen it logs an error.
  void Init();
  /// Shows the system pointer again and deletes every image.
  void Close();
  /// Makes a cursor from a BMP file, its top-left pixel's colour transparent, with hot-spot
  /// @p type (TSX_CURSOR_...). Returns the slot (0..19), or -1 when no slot is free or the
  /// file cannot be read.
  char Create(const char* file, char type);
  /// Makes a cursor from a copy of @p surface (the caller keeps it). Returns the slot, or
  /// -1 (no free slot, 8-bit surface, conversion failed).
  char Create(SDL_Surface* surface, char type);
  /// Makes a cursor from the "IMG" block @p name of package @p dpf. Returns the slot, or -1.
  char Load(const char* dpf, const char* name, char type);
  /// Frees the slot's image; deleting the selected one leaves no cursor selected.
  void Delete(char slot);
  /// Switches to the cursor in that slot and shows it.
  void Select(char slot);
  /// Changes the hot-spot type of the cursor in that slot and shows it.
  void ChangeType(char slot, char type);
  /// Makes the cursor visible.
  void Show();
  /// Hides the cursor; its image stays on the screen until the game draws over it.
  void Hide();
  /// Declares the saved background stale and saves it again from the screen: call it after
  /// drawing onto the screen without RestoreBG/CopyBG.
  void Invalidate();
  /// Keeps the mouse inside (x1, y1)-(x2, y2).
  void ClipRegion(int x1, int y1, int x2, int y2);
  /// Non-zero saves and restores the screen under the cursor (for screens not redrawn
  /// every frame); 0 for games that redraw the whole screen each frame.
  void AutoRestore(char on);
  /// Non-zero (the default) draws the cursor between the last two mouse samples by the
  /// fraction of the logic clock, for smooth movement at low logic rates.
  void SetSmooth(char on);
  /// Logs the visible cursor's slot, type, position and images at level 2.
  void Info();

  /// For code that draws onto the screen: takes the cursor off the screen where it overlaps
  /// @p area (null: wherever it is). Returns 1 when it did; then call CopyBG after drawing.
  int RestoreBG(SDL_Rect* area);
  /// Saves the screen under the cursor again, after drawing that RestoreBG made room for.
  void CopyBG();

  /// The cursor's private record; not for games.
  scInternalCursor* IInternal;

 private:
  friend class Tessarix_Main;
  void Update();
  void SaveCoordinates(int x, int y);
};


/// The software cursor, created by Tessarix.Init, deleted by Tessarix.Quit; main thread only.
extern Tessarix_ICursor* ICursor;

#endif  // TESSARIX_CURSOR_H
