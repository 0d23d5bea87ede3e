// cursor.h - the software cursor's private record.

#pragma once

#include <SDL/SDL.h>

#include "display_format.h"
#include "surface_recovery.h"

struct scInternalCursor {
  static constexpr int kSlots = 20;
  static constexpr signed char kNoCursor = -1;

  bool visible = false;
  bool autoRestore = false;
  bool backgroundSaved = false;
  bool moved = false;

  tsx::display::SurfacePtr images[kSlots];
  tsx::display::SurfacePtr backgrounds[kSlots];  // screen area under the cursor, image's size and format
  Uint8 types[kSlots] = {};                       // hot-spot types
  signed char current = kNoCursor;

  float mouseX = 0, mouseY = 0;              // this update's mouse position, after clipping
  float savedX = 0, savedY = 0;              // previous logic frame's mouse position
  float drawnX = 0, drawnY = 0;              // position used for drawing
  float previousDrawnX = 0, previousDrawnY = 0;

  bool smooth = true;
  Sint16 clipX1 = 0, clipY1 = 0;
  Uint16 clipX2 = 0, clipY2 = 0;

  SDL_Rect rect = {};          // where the cursor is drawn now
  SDL_Rect previousRect = {};  // where it was drawn before it last moved

  tsx::recovery::PixelBackup backups[kSlots];
  bool redraw = false;

  // True when a cursor is shown and keeps the screen under it: only then does drawing
  // onto the screen have to step around it.
  bool SavesScreen() const { return visible && autoRestore && current != kNoCursor; }
};
