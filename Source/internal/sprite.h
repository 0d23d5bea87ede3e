// sprite.h - the sprite's private record (CSpriteEngine) and the sheet that a master
// shares with its slaves.

#pragma once

#include <memory>
#include <vector>

#include "../tessarix/sprite.h"
#include "display_format.h"
#include "surface_recovery.h"

namespace tsx::sprite {

using SurfaceHandle = tsx::display::SurfacePtr;

// The sheet a master owns and its slaves share, with the copies drawing derives from it.
// The master releases it when it dies; slaves then find no surface instead of a freed one.
struct SharedSheet {
  SurfaceHandle surface;               // the sheet as GetSurface shows it; null once released
  tsx::recovery::PixelBackup pixelBackup;  // only while surface recovery is on
  std::vector<SurfaceHandle> cells;    // one blit surface per cell, row by row, built on first draw
  int cellColumns = 0;                 // cells per row of the table above
  unsigned generation = 0;             // changes whenever the cells or the sheet change
  bool handedOut = false;              // the game holds the sheet and may change it at any time

  // Frees the sheet and everything made from it.
  void Release() {
    ForgetCells();
    pixelBackup.Clear();
    surface.reset();
  }
  // Marks the sheet as given to the game: from now on drawing reads the sheet itself, so
  // whatever the game paints into it or sets on it shows at the next draw.
  void HandOut() {
    if (handedOut) return;
    handedOut = true;
    ForgetCells();
    DropRunLengthEncoding();
  }
  // The game is done changing the sheet: drawing goes back to cell surfaces, made afresh
  // from the sheet as it is now (and a pixel backup follows the new pixels).
  void TakeBack() {
    if (!handedOut) return;
    handedOut = false;
    ForgetCells();
    if (!pixelBackup.Empty()) pixelBackup.KeepAlways(surface.get());
  }
  // A part of a run-length encoded sheet is found by walking every encoded row above it, on
  // every blit; the sheet the game holds and drawing reads from is kept plain instead.
  void DropRunLengthEncoding() {
    SDL_Surface* sheet = surface.get();
    if (!sheet || !(sheet->flags & (SDL_RLEACCEL | SDL_RLEACCELOK))) return;
    if (sheet->flags & SDL_SRCCOLORKEY) SDL_SetColorKey(sheet, SDL_SRCCOLORKEY, sheet->format->colorkey);
    if (sheet->flags & SDL_SRCALPHA) SDL_SetAlpha(sheet, SDL_SRCALPHA, sheet->format->alpha);
  }
  // Forgets the cell surfaces; the next draw rebuilds them from the sheet.
  void ForgetCells() {
    cells.clear();
    cellColumns = 0;
    ++generation;
  }
};

// One animation: a row of the sheet, with its type, state code and frame durations.
struct SpriteAnimation {
  Uint16 type = SPRANIM_LOOP;
  Uint16 state = SPRSTATE_NORMAL;
  Uint16 frameCount = 0;
  Uint16 currentFrame = 0;        // frameCount is the end position
  std::vector<Uint32> durations;  // milliseconds, one per frame
};

}  // namespace tsx::sprite

struct CSpriteEngine;

namespace tsx::sprite {

// Depth of the background surface that Create, Clone and AutoRestore make.
inline constexpr int kBackgroundDepth = 32;

// A surface of frame size for the screen area under the sprite, alpha off, in display format.
SurfaceHandle MakeBackground(const CSpriteEngine& sprite, int bitsPerPixel);

// Puts a new sprite at the end of the drawing order (the order sprites were built in, which
// Draw follows to fetch the next sprite early).
void JoinDrawingOrder(CSpriteEngine& sprite);

// Takes a dying sprite out of the drawing order.
void LeaveDrawingOrder(CSpriteEngine& sprite);

// How Draw blits straight from a sheet: SDL_UpperBlit, or a test's stand-in for a display
// driver that loses video memory.
extern tsx::recovery::BlitFunction sheetBlit;

}  // namespace tsx::sprite

// Aligned to a cache line, so that the fields every Draw reads fill exactly the first two.
struct alignas(64) CSpriteEngine {
  static constexpr int kNameSize = 32;
  enum MovementMode { kPlaced = 0, kMoving = 1 };
  enum RunState { kEmpty = 0, kRunning = 1, kPaused = 2 };
  enum Kind : Uint8 { kNone = 0, kMaster = 1, kSlave = 2 };

  // What every Draw reads comes first, so that drawing many sprites touches few cache lines.
  // Live sprites form a chain in the order they were built, which is the order most games
  // draw them in: while one sprite draws, the next one's object and record are fetched.
  CSpriteEngine* nextBuilt = nullptr;
  const Tessarix_CSprite* nextBuiltOwner = nullptr;  // the public object of nextBuilt
  int runState = kEmpty;
  int currentAnimation = 0;
  Uint32 lastFrameTime = 0;     // tick of the last frame change
  // What Draw needs of the current frame, worked out once (valid while frameKnown is set and
  // the shared sheet's generation is still frameGeneration).
  bool frameKnown = false;       // cleared by whatever changes the frame, its duration or the factor
  bool atEndPosition = false;    // the current frame is the end position
  Uint32 frameTime = 0;          // how long the current frame stays, in milliseconds
  unsigned frameGeneration = 0;  // SharedSheet::generation of frameSurface
  SDL_Surface* frameSurface = nullptr;  // what to blit: a cell surface or the sheet; null: nothing
  SDL_Rect frameSource = {0, 0, 0, 0};  // the part of frameSurface to blit
  Uint8 backgroundSaved = 0;
  Sint8 pingPongDirection = 1;
  int movementMode = kPlaced;
  int autoRestore = 1;
  int frameWidth = 0, frameHeight = 0;
  float logicalX = 0.0f, logicalY = 0.0f;
  std::shared_ptr<tsx::sprite::SharedSheet> sheet;
  float drawnX = 0.0f, drawnY = 0.0f;
  SDL_Rect lastDrawn = {0, 0, 0, 0};
  float animationFactor = 1.0f;
  Uint8 kind = kNone;
  std::vector<tsx::sprite::SpriteAnimation> animations;  // one per sheet row
  tsx::sprite::SurfaceHandle background;
  float previousX = 0.0f, previousY = 0.0f;  // logical position before the last MoveTo
  int perPixelAlpha = 0;
  char name[kNameSize] = {};
  const Tessarix_CSprite* owner = nullptr;    // the public object holding this record
  CSpriteEngine* previousBuilt = nullptr;     // the chain of live sprites, backwards

  // The sheet surface, or null when there is none (empty sprite, or master gone).
  SDL_Surface* Sheet() const { return sheet ? sheet->surface.get() : nullptr; }
  int AnimationCount() const { return static_cast<int>(animations.size()); }
  bool IsEmpty() const { return runState == kEmpty; }
  // Makes the next Draw work out the current frame again.
  void ForgetFrame() { frameKnown = false; }
};
