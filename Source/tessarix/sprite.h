// tessarix/sprite.h - animated sprites cut from a sheet.
//
// Tessarix_CSprite sprite;
// sprite.Load("graficos.dpf", "jugador 12", "SPR");
// sprite.SelectAnim(SPRSTATE_DOWN);        // once, when the state changes
// sprite.MoveTo(x, y);                     // every logic frame
// sprite.Draw(nullptr);                    // in the render callback

#ifndef TESSARIX_SPRITE_H
#define TESSARIX_SPRITE_H

#include <SDL/SDL.h>

/// @file
/// Animated sprites cut from a sheet: `Tessarix_CSprite`, its animation types and state codes.

struct CSpriteEngine;

/// Animation types: how an animation continues after its last frame.
enum {
  /// Back to the first frame.
  SPRANIM_LOOP = 2,      // back to the first frame
  /// Back and forth between the first and the last frame.
  SPRANIM_PINGPONG = 4,  // back and forth
  /// Stops after the last frame (IsFinished then answers 1).
  SPRANIM_ONESHOT = 8    // stops after the last frame (IsFinished)
};

/// Sprite state codes: the high byte names a direction (values, not bit flags), the low
/// byte is a free variant number, e.g. SPRSTATE_DOWN + 1 for a second "down" animation.
enum {
  /// No direction; a new sheet's rows get SPRSTATE_NORMAL + row.
  SPRSTATE_NORMAL = 0x8000,
  /// Facing or walking up.
  SPRSTATE_UP = 0x4000,
  /// Facing or walking down.
  SPRSTATE_DOWN = 0x2000,
  /// Facing or walking left.
  SPRSTATE_LEFT = 0x1000,
  /// Facing or walking right.
  SPRSTATE_RIGHT = 0x0800,
  /// Up and left.
  SPRSTATE_UPLEFT = 0x0400,
  /// Up and right.
  SPRSTATE_UPRIGHT = 0x0200,
  /// Down and left.
  SPRSTATE_DOWNLEFT = 0x0100,
  /// Down and right.
  SPRSTATE_DOWNRIGHT = 0xC000
};

/// An animated sprite cut from a sheet: one row per animation, one column per frame.
/// Animation and frame numbers of the table accessors are 1-based; SelectFrame is 0-based.
/// A master owns its sheet; slaves made with Clone share it and are deleted first. Counts
/// itself in Tessarix.iNSprites; a game creates sprites itself and deletes them before
/// Tessarix.Quit. Main thread only. Operations on an empty sprite do nothing and return 0.
class Tessarix_CSprite {
 public:
  /// An empty sprite.
  Tessarix_CSprite();
  /// Frees the sheet of a master (its slaves must be gone) and the saved background.
  ~Tessarix_CSprite();
  /// Not copyable: use Clone to share a sheet.
  Tessarix_CSprite(const Tessarix_CSprite&) = delete;
  /// Not copyable: use Clone to share a sheet.
  Tessarix_CSprite& operator=(const Tessarix_CSprite&) = delete;

  /// Makes the sprite from a BMP file cut into frames of @p offsetX x @p offsetY pixels.
  /// Returns the number of animations (sheet rows), 0 on failure.
  int Create(const char* file, const char* name, int offsetX, int offsetY);
  /// Makes the sprite from a copy of @p surface (the caller keeps it) cut into frames of
  /// @p offsetX x @p offsetY pixels. Each row is an animation of type SPRANIM_LOOP and
  /// state SPRSTATE_NORMAL + row, whose frames end at the first empty (one-colour) cell,
  /// 100 ms each. Returns the number of animations, 0 on failure (8-bit surface, bad sizes,
  /// a sprite that holds a sheet already).
  int Create(SDL_Surface* surface, const char* name, int offsetX, int offsetY);
  /// Loads the block of that name and type ("SPR") with its animation table. Returns the
  /// number of animations, 0 when the package or block cannot be read or is damaged.
  int Load(const char* dpf, const char* name, const char* type);
  /// Stores the sprite under its name as a block of @p type (at most 7 characters),
  /// creating the package when it does not exist. 1 added; 0 for an empty sprite, a package
  /// that cannot be written, or a block of that name and type that exists already.
  unsigned char Save(const char* dpf, const char* type);
  /// Makes this empty sprite a slave of @p master: it shares the master's sheet and copies
  /// its animation table, with a position and animation of its own. The master must outlive
  /// it. Returns the number of animations, 0 on failure.
  int Clone(Tessarix_CSprite* master);
  /// Sets the colour key to that colour (always on, also for black).
  void SetColorKey(Uint8 r, Uint8 g, Uint8 b);
  /// Sets the colour key as a pixel value of the sheet's format; 0 turns it off.
  void SetColorKey(int key);
  /// Sets the per-surface alpha, 0 (clear) to 255 (opaque, no blending).
  void SetAlpha(int alpha);
  /// The sheet, still the sprite's. What the game paints into it or sets on it shows at the
  /// next Draw; a sheet never asked for draws a little faster. Null when empty.
  SDL_Surface* GetSurface();
  /// Gives the sheet back once the game has finished changing it (recolouring, say): every
  /// sprite sharing it draws the fast way again, showing the changes. Call GetSurface again
  /// before changing it once more.
  void ReturnSurface();
  /// Writes the frame width and height; either pointer may be null.
  void GetOffset(int* width, int* height);
  /// Writes the state code, type and frame count of animation @p anim (1-based); nothing
  /// is written for a number outside 1..count. Any pointer may be null.
  void GetAnim(int anim, unsigned short* state, unsigned short* type, int* frames);
  /// Sets the type (0 keeps it; else SPRANIM_LOOP, SPRANIM_PINGPONG or SPRANIM_ONESHOT)
  /// and the state code (0 keeps it) of animation @p anim (1-based). 1 done, else 0.
  unsigned char SetAnim(int anim, int type, int state);
  /// Duration in milliseconds of frame @p frame of animation @p anim (both 1-based); 0 when
  /// either does not exist.
  int GetAnimFrame(int anim, int frame);
  /// Sets the duration of frame @p frame (1-based) of animation @p anim, or of all its
  /// frames when @p frame is 0. 1 done, else 0.
  unsigned char SetFrame(int anim, int frame, int ms);

  /// Makes the first animation with that state code the current one: a one-shot restarts
  /// from its first frame, others go on from their own current frame. Call it when the
  /// state changes. 1 found, else 0 and an error in the log.
  unsigned char SelectAnim(int state);
  /// Sets the current frame (0-based) of the current animation. 1 done, else 0.
  unsigned char SelectFrame(int frame);
  /// Divides every frame duration by @p factor (2.0 plays twice as fast).
  void SetAnimFactor(float factor);
  /// Stops the animation: the sprite is still drawn, its frame does not advance.
  void Pause();
  /// Lets a paused animation advance again.
  void Resume();
  /// 1 when the current animation is a SPRANIM_ONESHOT that reached its end (and for an
  /// empty sprite), else 0.
  unsigned char IsFinished();
  /// Places the sprite at (x, y): the next Draw shows it exactly there.
  void SetPosition(int x, int y);
  /// Moves the sprite to (x, y), once per logic frame: Draw then interpolates between the
  /// previous and the new position by the fraction of the logic clock.
  void MoveTo(int x, int y);
  /// The x position set, rounded down.
  int GetPosX();
  /// The y position set, rounded down.
  int GetPosY();
  /// Non-zero makes Draw restore the screen under the previous frame and save it under the
  /// new one, so a sprite moves over a static background without redrawing it.
  void AutoRestore(char on);
  /// Advances the animation by the clock, then draws the current frame onto @p dest (null:
  /// the screen), keeping the software cursor intact. Returns 1 advanced, 2 same frame,
  /// 3 paused; 0 when nothing was drawn.
  int Draw(SDL_Surface* dest = nullptr);
  /// Pixel-exact test of this sprite's current frame at (x, y) against @p other's current
  /// frame at (otherX, otherY); -1 for a coordinate means where that sprite was last drawn.
  /// Non-zero @p debug outlines both rectangles and their overlap on the screen. 1 on
  /// contact, else 0.
  int Collision(Tessarix_CSprite* other, short otherX, short otherY, short x, short y,
                unsigned char debug);
  /// Pixel-exact test of this sprite's current frame at (x, y) against @p surface placed at
  /// @p rect (its pixels from its top-left corner). 1 on contact; 0 otherwise and for a
  /// null surface or rect.
  int Collision(SDL_Surface* surface, SDL_Rect* rect, short x, short y, unsigned char debug);
  /// Logs the sprite's sheet, frame size and animation table at level 2.
  void Info();

  /// The sprite's private record; not for games.
  CSpriteEngine* IInternal;
};


#endif  // TESSARIX_SPRITE_H
