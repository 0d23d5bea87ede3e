// 05_SpriteAnimation.cpp - sprite playback: animation selection by state, frame timing,
// movement, drawing in build order with background save and restore, collision and the
// Info report.
//
// Depends on: 02_LogSystem, the clock seam (frame timing), the engine object (screen,
// GetLogicTime, iAutoSurfRecovery), 03_ImageFormat (alpha report, lost-surface repair),
// 05_Primitives (PixelCollision), 06_Cursor (the drawing protocol around blits onto the
// screen).
// Build settings: none.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "internal/clock.h"
#include "internal/cursor_guard.h"
#include "internal/display_format.h"
#include "internal/pixels.h"
#include "internal/sprite.h"
#include "internal/surface_recovery.h"
#include "tessarix/core.h"
#include "tessarix/log.h"
#include "tessarix/primitives.h"
#include "tessarix/sprite.h"

using tsx::sprite::SharedSheet;
using tsx::sprite::SpriteAnimation;

// ---- Types and constants -------------------------------------------------

namespace {

// What the frame timer reports, and so what Draw returns.
enum FrameTimerResult { kNotDrawn = 0, kAdvanced = 1, kUnchanged = 2, kPaused = 3 };

constexpr int kBytesPerKilobyte = 1024;
constexpr int kUnknownCoordinate = -1;  // Collision: "where the sprite was last drawn"
constexpr int kOpaque = SDL_ALPHA_OPAQUE;

// What this file writes to the log.
namespace msg {
constexpr char kSelectAnimNotFound[] = " \xB7 [CSpriteEngine::SelectAnim(%d)] Error: animation not found.\n";
constexpr char kSelectFrameNotFound[] = " \xB7 [CSpriteEngine::SelectFrame(%d)] Error: frame not found in animation %d.\n";
constexpr char kDrawLostMaster[] = " \xB7 [CSpriteEngine::Draw()] Error: '%s' slave sprite had lost to SprMaster\n";
constexpr char kInfoTitle[] = "\n \xB7 Sprite information of '%s':\n";
constexpr char kInfoSurface[] = "      -> Surface of %d Kb located at %s\n";
constexpr char kInfoAutoRestore[] = "      -> AutoRestore: %s";
constexpr char kInfoKind[] = "  -  Sprite type: %s\n";
constexpr char kInfoSize[] = "      -> Frame size: %dx%d  - Color depth: %dbits -  Position: (%d,%d)\n";
constexpr char kInfoLastTime[] = "      -> LastTime: %d  -  ";
constexpr tsx::display::AlphaReportLines kInfoAlpha = {
    "Alpha: per pixel (%d) - Colorkey: disabled\n", "Alpha: per surface (%d)", "Alpha: disabled", "  - Colorkey: %d\n"};
constexpr char kInfoAnimations[] = "      -> Number of animations: %d  -  Current animation: %d\n";
constexpr char kInfoState[] = "      -> State animation %s(%d) - Type ";
constexpr char kInfoUnknownState[] = "  \xB7 [CSpriteEngine::Info()] unknown state %d.\n";
constexpr char kInfoStatus[] = "         \xB7 Status: %d  -  Number of frames: %d  -  Current frame: %d\n";
constexpr char kInfoFrame[] = "         \xB7 Frame %d  -  Long %d ms \n";
constexpr char kInfoEnd[] = "\n";
}  // namespace msg

// Type names by animation type, as Info prints them.
struct TypeName {
  int type;
  const char* text;
};
constexpr TypeName kTypeNames[] = {
    {SPRANIM_LOOP, "Loop\n"}, {SPRANIM_PINGPONG, "Ping-Pong\n"}, {SPRANIM_ONESHOT, "One Shot\n"}};

// Direction names by the high byte of a state code, as Info prints them.
struct StateName {
  int highByte;
  const char* name;
};
constexpr StateName kStateNames[] = {
    {SPRSTATE_NORMAL >> 8, "Normal"},     {SPRSTATE_UP >> 8, "Up"},
    {SPRSTATE_DOWN >> 8, "Down"},         {SPRSTATE_LEFT >> 8, "Left"},
    {SPRSTATE_RIGHT >> 8, "Right"},       {SPRSTATE_UPLEFT >> 8, "UpLeft"},
    {SPRSTATE_UPRIGHT >> 8, "UpRight"},   {SPRSTATE_DOWNLEFT >> 8, "DownLeft"},
    {SPRSTATE_DOWNRIGHT >> 8, "DownRight"},
};

}  // namespace

// ---- Module state ---------------------------------------------------------

namespace tsx::sprite {
tsx::recovery::BlitFunction sheetBlit = SDL_UpperBlit;
}  // namespace tsx::sprite

namespace {
CSpriteEngine* lastBuiltSprite = nullptr;  // the end of the drawing order
}  // namespace

// ---- Internal helpers ----------------------------------------------------

namespace {

// The animation being played.
SpriteAnimation& CurrentAnimation(CSpriteEngine& sprite) { return sprite.animations[sprite.currentAnimation]; }

// How long a frame of that duration stays at that speed factor, in whole milliseconds.
Uint32 ScaledDuration(Uint32 durationMs, float factor) {
  if (factor == 1.0f) return durationMs;
  const double scaled = static_cast<double>(durationMs) / static_cast<double>(factor);
  if (!(scaled < static_cast<double>(std::numeric_limits<Uint32>::max())))
    return std::numeric_limits<Uint32>::max();
  return static_cast<Uint32>(scaled);
}

// The frame that follows `current` in an animation of that type; may turn the ping-pong direction.
int NextFrame(const SpriteAnimation& animation, int current, Sint8& pingPongDirection) {
  const int lastFrame = animation.frameCount - 1;
  switch (animation.type) {
    case SPRANIM_LOOP:
      return current + 1 <= lastFrame ? current + 1 : 0;
    case SPRANIM_ONESHOT:
      return current + 1 <= lastFrame ? current + 1 : animation.frameCount;
    case SPRANIM_PINGPONG: {
      const int next = current + pingPongDirection;
      if (next < 0 || next > lastFrame) {  // -1 counts as past the end, as an unsigned index would
        pingPongDirection = -1;
        return lastFrame;
      }
      if (next == 0) pingPongDirection = 1;
      return next;
    }
    default:
      return current;
  }
}

// Works out how long the current frame stays and what to blit for it.
void WorkOutCurrentFrame(CSpriteEngine& sprite);

// Makes sure the sprite knows how long its current frame stays and what to blit for it.
inline void KnowCurrentFrame(CSpriteEngine& sprite) {
  if (!sprite.frameKnown || sprite.frameGeneration != sprite.sheet->generation) WorkOutCurrentFrame(sprite);
}

// Moves the current animation on when its frame's time is up; a FrameTimerResult.
int RunFrameTimer(CSpriteEngine& sprite) {
  if (sprite.runState == CSpriteEngine::kPaused) return kPaused;
  KnowCurrentFrame(sprite);
  if (sprite.atEndPosition) return kUnchanged;
  const Uint32 now = tsx::clock::FrameTicks();
  if (now - sprite.lastFrameTime <= sprite.frameTime) return kUnchanged;
  sprite.lastFrameTime = now;
  SpriteAnimation& animation = CurrentAnimation(sprite);
  animation.currentFrame =
      static_cast<Uint16>(NextFrame(animation, animation.currentFrame, sprite.pingPongDirection));
  sprite.ForgetFrame();
  return kAdvanced;
}

// Works out where the sprite is drawn now: its place, or between its last two logic positions.
void UpdateDrawnPosition(CSpriteEngine& sprite) {
  if (sprite.movementMode != CSpriteEngine::kMoving) {
    sprite.drawnX = sprite.logicalX;
    sprite.drawnY = sprite.logicalY;
    return;
  }
  const float logicTime = Tessarix.GetLogicTime();
  const float progress = logicTime - std::floor(logicTime);
  sprite.drawnX = sprite.previousX * (1.0f - progress) + sprite.logicalX * progress;
  sprite.drawnY = sprite.previousY * (1.0f - progress) + sprite.logicalY * progress;
}

// The largest whole number not above v, for positions (which are far inside int's range).
int FloorToInt(float v) {
  constexpr float kLimit = 1 << 30;
  v = std::clamp(v, -kLimit, kLimit);
  const int truncated = static_cast<int>(v);
  return v < static_cast<float>(truncated) ? truncated - 1 : truncated;
}

// A screen rectangle of the sprite's frame size at that point.
SDL_Rect FrameRectAt(const CSpriteEngine& sprite, int x, int y) {
  return {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(sprite.frameWidth),
          static_cast<Uint16>(sprite.frameHeight)};
}

// The sheet cell of the current frame of the current animation.
SDL_Rect CurrentCell(const CSpriteEngine& sprite) {
  const SpriteAnimation& animation = sprite.animations[sprite.currentAnimation];
  return FrameRectAt(sprite, animation.currentFrame * sprite.frameWidth,
                     sprite.currentAnimation * sprite.frameHeight);
}

// Copies one cell of the sheet into a surface of its own with the sheet's format and keying,
// so that blitting it never walks the rows of the sheet above it.
tsx::sprite::SurfaceHandle MakeCellSurface(SDL_Surface* sheet, const SDL_Rect& cell) {
  const SDL_PixelFormat* format = sheet->format;
  tsx::sprite::SurfaceHandle cellSurface(SDL_CreateRGBSurface(SDL_SWSURFACE, cell.w, cell.h,
                                                              format->BitsPerPixel, format->Rmask,
                                                              format->Gmask, format->Bmask, format->Amask));
  if (!cellSurface) return nullptr;
  tsx::pixels::SurfaceLock lock(sheet);
  if (!lock.Ok()) return nullptr;
  const int rowBytes = cell.w * format->BytesPerPixel;
  const auto* source = static_cast<const Uint8*>(sheet->pixels) + cell.y * sheet->pitch +
                       cell.x * format->BytesPerPixel;
  auto* target = static_cast<Uint8*>(cellSurface->pixels);
  for (int row = 0; row < cell.h; ++row)
    std::memcpy(target + row * cellSurface->pitch, source + row * sheet->pitch, rowBytes);

  const Uint32 rleRequest = (sheet->flags & SDL_RLEACCELOK) ? SDL_RLEACCEL : 0;
  if (sheet->flags & SDL_SRCCOLORKEY)
    SDL_SetColorKey(cellSurface.get(), SDL_SRCCOLORKEY | rleRequest, format->colorkey);
  if (sheet->flags & SDL_SRCALPHA)
    SDL_SetAlpha(cellSurface.get(), SDL_SRCALPHA | rleRequest, format->alpha);
  else
    SDL_SetAlpha(cellSurface.get(), 0, SDL_ALPHA_OPAQUE);
  return cellSurface;
}

// Makes the table of cell surfaces fit the sheet's grid (empty slots, filled on first use).
void PrepareCellTable(SharedSheet& shared, const CSpriteEngine& sprite) {
  const SDL_Surface* sheet = shared.surface.get();
  const int columns = sheet->w / sprite.frameWidth;
  const int rows = sheet->h / sprite.frameHeight;
  shared.cells.clear();
  shared.cells.resize(static_cast<size_t>(columns) * rows);
  shared.cellColumns = columns;
}

// The surface to blit for the current frame and the part of it to use: a cell surface of its
// own for a software sheet (built on first use), the sheet itself for a video-memory sheet or
// a sheet the game holds (its changes must show).
// Null when the cell lies outside the sheet (the end position after the last column).
SDL_Surface* BlitSourceFor(CSpriteEngine& sprite, SDL_Rect& source) {
  SharedSheet& shared = *sprite.sheet;
  SDL_Surface* sheet = shared.surface.get();
  if (source.x < 0 || source.y < 0 || source.x + source.w > sheet->w || source.y + source.h > sheet->h)
    return nullptr;
  if ((sheet->flags & SDL_HWSURFACE) || shared.handedOut) return sheet;

  if (shared.cellColumns == 0) PrepareCellTable(shared, sprite);
  const int column = sprite.animations[sprite.currentAnimation].currentFrame;
  auto& cell = shared.cells[static_cast<size_t>(sprite.currentAnimation) * shared.cellColumns + column];
  if (!cell) cell = MakeCellSurface(sheet, source);
  if (!cell) return sheet;  // out of memory: the plain sheet blit still works
  source.x = source.y = 0;
  return cell.get();
}

// Works out the current frame's time and blit source (KnowCurrentFrame's slow path).
void WorkOutCurrentFrame(CSpriteEngine& sprite) {
  const SpriteAnimation& animation = CurrentAnimation(sprite);
  const int current = animation.currentFrame;
  sprite.atEndPosition = current >= animation.frameCount;
  sprite.frameTime = sprite.atEndPosition ? 0 : ScaledDuration(animation.durations[current], sprite.animationFactor);
  sprite.frameSource = CurrentCell(sprite);
  sprite.frameSurface = BlitSourceFor(sprite, sprite.frameSource);
  sprite.frameGeneration = sprite.sheet->generation;
  sprite.frameKnown = true;
}

// True when SDL keeps SDL_Surface::locked up to date: classic SDL 1.2 does, sdl12-compat
// leaves it 0 (its SDL_UpperBlit still refuses a locked surface).
bool SdlKeepsLockCount() {
  static const bool kept = [] {
    SDL_Surface* probe = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 32, 0, 0, 0, 0);
    if (!probe) return true;
    SDL_LockSurface(probe);
    const bool counted = probe->locked != 0;
    SDL_UnlockSurface(probe);
    SDL_FreeSurface(probe);
    return counted;
  }();
  return kept;
}

// Blits a whole cell surface with its top left corner at (x, y), clipped to the destination's
// clip rectangle as SDL_UpperBlit clips, and refused for locked surfaces as it refuses them.
// A cell needs no clipping on its own side, so the blit goes straight to SDL_LowerBlit: a
// game drawing a thousand sprites a frame feels SDL's general checks.
void BlitWholeCell(SDL_Surface* cell, SDL_Surface* dest, int x, int y) {
  if (cell->locked || dest->locked) return;
  const SDL_Rect& clip = dest->clip_rect;
  const int left = std::max(x, static_cast<int>(clip.x));
  const int top = std::max(y, static_cast<int>(clip.y));
  const int right = std::min(x + cell->w, clip.x + static_cast<int>(clip.w));
  const int bottom = std::min(y + cell->h, clip.y + static_cast<int>(clip.h));
  if (right <= left || bottom <= top) return;
  SDL_Rect source = {static_cast<Sint16>(left - x), static_cast<Sint16>(top - y), static_cast<Uint16>(right - left),
                     static_cast<Uint16>(bottom - top)};
  SDL_Rect placed = {static_cast<Sint16>(left), static_cast<Sint16>(top), source.w, source.h};
  if (SdlKeepsLockCount()) SDL_LowerBlit(cell, &source, dest, &placed);
  else SDL_UpperBlit(cell, &source, dest, &placed);  // only SDL's own check sees a lock then
}

// Blits the current frame. Cell surfaces live in system memory; a video-memory sheet that
// the display driver lost is refilled from its pixel backup and blitted again.
void BlitFrame(CSpriteEngine& sprite, SDL_Surface* dest, const SDL_Rect& target) {
  KnowCurrentFrame(sprite);
  SDL_Surface* from = sprite.frameSurface;
  if (!from) return;
  if (from != sprite.Sheet()) {
    BlitWholeCell(from, dest, target.x, target.y);
    return;
  }
  SDL_Rect source = sprite.frameSource;
  SDL_Rect placed = target;
  tsx::recovery::Blit(from, &source, dest, &placed, sprite.sheet->pixelBackup, nullptr, tsx::sprite::sheetBlit);
}

// The smallest rectangle holding both.
SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
  const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
  const int right = std::max(a.x + a.w, b.x + b.w), bottom = std::max(a.y + a.h, b.y + b.h);
  return {static_cast<Sint16>(left), static_cast<Sint16>(top), static_cast<Uint16>(right - left),
          static_cast<Uint16>(bottom - top)};
}

}  // namespace

// ---- Drawing order and background surfaces --------------------------------

namespace tsx::sprite {

// A surface of frame size for the screen area under the sprite, alpha off, in display format.
SurfaceHandle MakeBackground(const CSpriteEngine& sprite, int bitsPerPixel) {
  SurfaceHandle background(
      SDL_CreateRGBSurface(SDL_SWSURFACE, sprite.frameWidth, sprite.frameHeight, bitsPerPixel, 0, 0, 0, 0));
  if (!background) return nullptr;
  SDL_SetAlpha(background.get(), 0, kOpaque);
  if (Tessarix.screen)
    if (SDL_Surface* converted = SDL_DisplayFormat(background.get())) background.reset(converted);
  return background;
}

// Puts a new sprite at the end of the drawing order.
void JoinDrawingOrder(CSpriteEngine& sprite) {
  sprite.previousBuilt = lastBuiltSprite;
  if (lastBuiltSprite) {
    lastBuiltSprite->nextBuilt = &sprite;
    lastBuiltSprite->nextBuiltOwner = sprite.owner;
  }
  lastBuiltSprite = &sprite;
}

// Takes a dying sprite out of the drawing order.
void LeaveDrawingOrder(CSpriteEngine& sprite) {
  if (CSpriteEngine* before = sprite.previousBuilt) {
    before->nextBuilt = sprite.nextBuilt;
    before->nextBuiltOwner = sprite.nextBuiltOwner;
  }
  if (sprite.nextBuilt)
    sprite.nextBuilt->previousBuilt = sprite.previousBuilt;
  else
    lastBuiltSprite = sprite.previousBuilt;
}

}  // namespace tsx::sprite

namespace {

// Starts fetching the sprite built after this one, which is likely the next to draw: its
// public object and the two cache lines of its record that Draw reads. Loading them only
// when that Draw begins would stall it twice, once for each pointer.
void PrefetchNextBuilt(const CSpriteEngine& sprite) {
  if (!sprite.nextBuilt) return;
  const auto* record = reinterpret_cast<const char*>(sprite.nextBuilt);
  __builtin_prefetch(sprite.nextBuiltOwner);
  __builtin_prefetch(record);
  __builtin_prefetch(record + 64);
}

// Puts the screen area saved under the sprite back where it was last drawn.
void RestoreBackground(CSpriteEngine& sprite, SDL_Surface* screen) {
  if (!sprite.autoRestore || !sprite.backgroundSaved || !sprite.background) return;
  SDL_Rect area = sprite.lastDrawn;
  SDL_UpperBlit(sprite.background.get(), nullptr, screen, &area);
}

// Saves the screen area that the sprite is about to cover.
void SaveBackground(CSpriteEngine& sprite, SDL_Surface* screen, const SDL_Rect& target) {
  if (!sprite.autoRestore || !sprite.background) return;
  SDL_Rect area = target;
  SDL_UpperBlit(screen, &area, sprite.background.get(), nullptr);
  sprite.backgroundSaved = 1;
}

}  // namespace

// ---- Collision and the Info report ---------------------------------------

namespace {

// Resolves a collision coordinate: -1 means the floor of the drawn position.
short ResolveCoordinate(short coordinate, float drawn) {
  return coordinate == kUnknownCoordinate ? static_cast<short>(std::floor(drawn)) : coordinate;
}

// Logs one animation of the Info report: state, type, frames and durations.
void LogAnimation(const SpriteAnimation& animation) {
  const int highByte = animation.state >> 8;
  const StateName* named = nullptr;
  for (const StateName& candidate : kStateNames)
    if (candidate.highByte == highByte) named = &candidate;
  if (named)
    ILogSystem.Msg(2, msg::kInfoState, named->name, (animation.state & 0xFF) + 1);
  else
    ILogSystem.Msg(2, msg::kInfoUnknownState, animation.state);
  for (const TypeName& type : kTypeNames)
    if (type.type == animation.type) ILogSystem.Msg(2, "%s", type.text);
  ILogSystem.Msg(2, msg::kInfoStatus, animation.state, animation.frameCount, animation.currentFrame);
  for (int frame = 0; frame < animation.frameCount; ++frame)
    ILogSystem.Msg(2, msg::kInfoFrame, frame + 1, static_cast<int>(animation.durations[frame]));
}

}  // namespace

// ---- Public interface ----------------------------------------------------

// Makes the first animation with that state code the current one; 1 if found.
unsigned char Tessarix_CSprite::SelectAnim(int state) {
  CSpriteEngine& sprite = *IInternal;
  if (sprite.IsEmpty()) return 0;
  for (int index = 0; index < sprite.AnimationCount(); ++index) {
    SpriteAnimation& chosen = sprite.animations[index];
    if (chosen.state != state) continue;
    if (chosen.type == SPRANIM_ONESHOT)
      chosen.currentFrame = 0;
    else if (chosen.frameCount < CurrentAnimation(sprite).currentFrame)
      chosen.currentFrame = chosen.frameCount;
    sprite.currentAnimation = index;
    sprite.ForgetFrame();
    return 1;
  }
  ILogSystem.Msg(2, msg::kSelectAnimNotFound, state);
  return 0;
}

// Moves the current animation to frame 0..count (count = end position); 1 on success.
unsigned char Tessarix_CSprite::SelectFrame(int frame) {
  CSpriteEngine& sprite = *IInternal;
  if (sprite.IsEmpty()) return 0;
  SpriteAnimation& animation = CurrentAnimation(sprite);
  if (frame < 0 || frame > animation.frameCount) {
    ILogSystem.Msg(2, msg::kSelectFrameNotFound, frame, sprite.currentAnimation);
    return 0;
  }
  animation.currentFrame = static_cast<Uint16>(frame);
  sprite.ForgetFrame();
  return 1;
}

// Divides every frame duration by the factor (2.0 plays twice as fast); a factor that is
// not above zero gives no meaningful duration and is ignored.
void Tessarix_CSprite::SetAnimFactor(float factor) {
  if (!(factor > 0.0f)) return;
  IInternal->animationFactor = factor;
  IInternal->ForgetFrame();
}

// Stops frame changes; the sprite is still drawn.
void Tessarix_CSprite::Pause() {
  if (!IInternal->IsEmpty()) IInternal->runState = CSpriteEngine::kPaused;
}

// Lets frames change again after Pause.
void Tessarix_CSprite::Resume() {
  if (!IInternal->IsEmpty()) IInternal->runState = CSpriteEngine::kRunning;
}

// 1 when the current animation is a One Shot standing at its end (and for an empty sprite).
unsigned char Tessarix_CSprite::IsFinished() {
  CSpriteEngine& sprite = *IInternal;
  if (sprite.IsEmpty()) return 1;
  const SpriteAnimation& animation = CurrentAnimation(sprite);
  return animation.type == SPRANIM_ONESHOT && animation.currentFrame == animation.frameCount;
}

// Places the sprite; the next Draw shows it exactly there.
void Tessarix_CSprite::SetPosition(int x, int y) {
  CSpriteEngine& sprite = *IInternal;
  if (sprite.IsEmpty()) return;
  sprite.logicalX = static_cast<float>(x);
  sprite.logicalY = static_cast<float>(y);
  sprite.movementMode = CSpriteEngine::kPlaced;
}

// Moves the sprite to its position of this logic frame; drawing glides between the two.
void Tessarix_CSprite::MoveTo(int x, int y) {
  CSpriteEngine& sprite = *IInternal;
  if (sprite.IsEmpty()) return;
  sprite.previousX = sprite.logicalX;
  sprite.previousY = sprite.logicalY;
  sprite.logicalX = static_cast<float>(x);
  sprite.logicalY = static_cast<float>(y);
  sprite.movementMode = CSpriteEngine::kMoving;
}

// Logical x position, floored.
int Tessarix_CSprite::GetPosX() {
  if (IInternal->IsEmpty()) return 0;
  return static_cast<Sint16>(std::floor(IInternal->logicalX));
}

// Logical y position, floored.
int Tessarix_CSprite::GetPosY() {
  if (IInternal->IsEmpty()) return 0;
  return static_cast<Sint16>(std::floor(IInternal->logicalY));
}

// Turns saving and restoring the screen under the sprite on or off.
void Tessarix_CSprite::AutoRestore(char on) {
  CSpriteEngine& sprite = *IInternal;
  const int wanted = on != 0;
  if (sprite.IsEmpty() || wanted == sprite.autoRestore) return;
  if (wanted) {
    sprite.background = tsx::sprite::MakeBackground(sprite, tsx::sprite::kBackgroundDepth);
    sprite.backgroundSaved = 0;
  } else {
    sprite.background.reset();
  }
  sprite.autoRestore = wanted;
}

// Advances the animation and draws the current frame; 1 advanced, 2 unchanged, 3 paused, 0 not drawn.
int Tessarix_CSprite::Draw(SDL_Surface* dest) {
  CSpriteEngine& sprite = *IInternal;
  PrefetchNextBuilt(sprite);
  if (sprite.IsEmpty()) return kNotDrawn;
  if (!sprite.Sheet()) {
    ILogSystem.Msg(2, msg::kDrawLostMaster, sprite.name);
    return kNotDrawn;
  }
  const int timerResult = RunFrameTimer(sprite);
  SDL_Surface* screen = Tessarix.screen;
  if (!dest) dest = screen;
  if (!dest) return kNotDrawn;

  UpdateDrawnPosition(sprite);
  const SDL_Rect target = FrameRectAt(sprite, FloorToInt(sprite.drawnX), FloorToInt(sprite.drawnY));
  // The cursor steps aside wherever the screen changes: the new image and the old one erased.
  const bool touchesScreen = sprite.autoRestore && screen;
  SDL_Rect changed = target;
  if (touchesScreen && sprite.backgroundSaved) changed = Union(target, FrameRectAt(sprite, sprite.lastDrawn.x, sprite.lastDrawn.y));
  tsx::CursorGuard cursor(touchesScreen ? screen : dest, &changed);
  if (screen) RestoreBackground(sprite, screen);
  sprite.lastDrawn.x = target.x;
  sprite.lastDrawn.y = target.y;
  if (screen) SaveBackground(sprite, screen, target);
  BlitFrame(sprite, dest, target);
  return timerResult;
}

// Pixel-exact test against another sprite; -1 coordinates mean "where it was last drawn".
int Tessarix_CSprite::Collision(Tessarix_CSprite* other, short otherX, short otherY, short x, short y,
                                unsigned char debug) {
  CSpriteEngine& sprite = *IInternal;
  if (sprite.IsEmpty() || !other || other->IInternal->IsEmpty()) return 0;
  CSpriteEngine& them = *other->IInternal;
  if (!sprite.Sheet() || !them.Sheet()) return 0;
  SDL_Rect ours = FrameRectAt(sprite, ResolveCoordinate(x, sprite.drawnX), ResolveCoordinate(y, sprite.drawnY));
  SDL_Rect theirs = FrameRectAt(them, ResolveCoordinate(otherX, them.drawnX), ResolveCoordinate(otherY, them.drawnY));
  SDL_Rect ourCell = CurrentCell(sprite);
  SDL_Rect theirCell = CurrentCell(them);
  if (!IPrimitives) return 0;
  return IPrimitives->PixelCollision(sprite.Sheet(), &ours, them.Sheet(), &theirs, debug, &ourCell, &theirCell);
}

// Pixel-exact test against a surface standing at rect.
int Tessarix_CSprite::Collision(SDL_Surface* surface, SDL_Rect* rect, short x, short y, unsigned char debug) {
  CSpriteEngine& sprite = *IInternal;
  if (sprite.IsEmpty() || !surface || !rect || !sprite.Sheet()) return 0;
  SDL_Rect ours = FrameRectAt(sprite, ResolveCoordinate(x, sprite.drawnX), ResolveCoordinate(y, sprite.drawnY));
  SDL_Rect ourCell = CurrentCell(sprite);
  if (!IPrimitives) return 0;
  return IPrimitives->PixelCollision(sprite.Sheet(), &ours, surface, rect, debug, &ourCell, nullptr);
}

// Writes a description of the sprite to the log.
void Tessarix_CSprite::Info() {
  const CSpriteEngine& sprite = *IInternal;
  const SDL_Surface* sheet = sprite.Sheet();
  if (sprite.IsEmpty() || !sheet) return;
  ILogSystem.Msg(2, msg::kInfoTitle, sprite.name);
  ILogSystem.Msg(2, msg::kInfoSurface, sheet->pitch * sheet->h / kBytesPerKilobyte,
                 tsx::display::MemoryPlace(sheet));
  ILogSystem.Msg(2, msg::kInfoAutoRestore, sprite.autoRestore ? "On" : "Off");
  ILogSystem.Msg(2, msg::kInfoKind, sprite.kind == CSpriteEngine::kMaster ? "Master" : "Slave");
  ILogSystem.Msg(2, msg::kInfoSize, sprite.frameWidth, sprite.frameHeight, sheet->format->BitsPerPixel,
                 static_cast<int>(sprite.logicalX), static_cast<int>(sprite.logicalY));
  ILogSystem.Msg(2, msg::kInfoLastTime, static_cast<int>(sprite.lastFrameTime));
  tsx::display::LogAlphaAndColorKey(sheet, sprite.perPixelAlpha, msg::kInfoAlpha);
  ILogSystem.Msg(2, msg::kInfoAnimations, sprite.AnimationCount(), sprite.currentAnimation + 1);
  for (const SpriteAnimation& animation : sprite.animations) LogAnimation(animation);
  ILogSystem.Msg(2, "%s", msg::kInfoEnd);
}
