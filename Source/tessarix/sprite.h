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

struct CSpriteEngine;

// Animation types: how an animation continues after its last frame.
enum {
  SPRANIM_LOOP = 2,      // back to the first frame
  SPRANIM_PINGPONG = 4,  // back and forth
  SPRANIM_ONESHOT = 8    // stops after the last frame (IsFinished)
};

// Sprite state codes: the high byte names a direction (values, not bit flags), the low
// byte is a free variant number, e.g. SPRSTATE_DOWN + 1 for a second "down" animation.
enum {
  SPRSTATE_NORMAL = 0x8000,
  SPRSTATE_UP = 0x4000,
  SPRSTATE_DOWN = 0x2000,
  SPRSTATE_LEFT = 0x1000,
  SPRSTATE_RIGHT = 0x0800,
  SPRSTATE_UPLEFT = 0x0400,
  SPRSTATE_UPRIGHT = 0x0200,
  SPRSTATE_DOWNLEFT = 0x0100,
  SPRSTATE_DOWNRIGHT = 0xC000
};

// An animated sprite cut from a sheet: one row per animation, one column per frame.
// Animation and frame numbers of the table accessors are 1-based; SelectFrame is 0-based.
// A master owns its sheet; slaves made with Clone share it and are deleted first.
class Tessarix_CSprite {
 public:
  Tessarix_CSprite();
  ~Tessarix_CSprite();
  Tessarix_CSprite(const Tessarix_CSprite&) = delete;
  Tessarix_CSprite& operator=(const Tessarix_CSprite&) = delete;

  // Creation, storage and the animation table.
  int Create(const char* file, const char* name, int offsetX, int offsetY);
  int Create(SDL_Surface* surface, const char* name, int offsetX, int offsetY);
  int Load(const char* dpf, const char* name, const char* type);
  unsigned char Save(const char* dpf, const char* type);
  int Clone(Tessarix_CSprite* master);
  void SetColorKey(Uint8 r, Uint8 g, Uint8 b);
  void SetColorKey(int key);
  void SetAlpha(int alpha);
  // The sheet, still the sprite's. What the game paints into it or sets on it shows at the
  // next Draw; a sheet never asked for draws a little faster.
  SDL_Surface* GetSurface();
  // Gives the sheet back once the game has finished changing it (recolouring, say): every
  // sprite sharing it draws the fast way again, showing the changes. Call GetSurface again
  // before changing it once more.
  void ReturnSurface();
  void GetOffset(int* width, int* height);
  void GetAnim(int anim, unsigned short* state, unsigned short* type, int* frames);
  unsigned char SetAnim(int anim, int type, int state);
  int GetAnimFrame(int anim, int frame);
  unsigned char SetFrame(int anim, int frame, int ms);

  // Playback, movement, drawing and collision.
  unsigned char SelectAnim(int state);
  unsigned char SelectFrame(int frame);
  void SetAnimFactor(float factor);
  void Pause();
  void Resume();
  unsigned char IsFinished();
  void SetPosition(int x, int y);
  void MoveTo(int x, int y);
  int GetPosX();
  int GetPosY();
  void AutoRestore(char on);
  int Draw(SDL_Surface* dest = nullptr);
  int Collision(Tessarix_CSprite* other, short otherX, short otherY, short x, short y,
                unsigned char debug);
  int Collision(SDL_Surface* surface, SDL_Rect* rect, short x, short y, unsigned char debug);
  void Info();

  CSpriteEngine* IInternal;
};


#endif  // TESSARIX_SPRITE_H
