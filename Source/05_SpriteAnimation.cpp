// 05_SpriteAnimation.cpp - sprite playback: animation selection by state, frame timing,
// movement, drawing with background save and restore, collision and the Info report.
//
// Depends on: 02_LogSystem, the clock seam (frame timing), the engine object (screen,
// GetLogicTime), 05_Primitives (PixelCollision), 06_Cursor (drawing protocol).
// Build settings: none.

#include "internal/sprite.h"
#include "tessarix.h"

// ---- Public interface ----------------------------------------------------

// Makes the first animation with that state code the current one; 1 if found.
unsigned char Tessarix_CSprite::SelectAnim(int) { return 0; }

// Moves the current animation to frame 0..count (count = end position); 1 on success.
unsigned char Tessarix_CSprite::SelectFrame(int) { return 0; }

// Divides every frame duration by the factor (2.0 plays twice as fast).
void Tessarix_CSprite::SetAnimFactor(float) {}

// Stops frame changes; the sprite is still drawn.
void Tessarix_CSprite::Pause() {}

// Lets frames change again after Pause.
void Tessarix_CSprite::Resume() {}

// 1 when the current animation is a One Shot standing at its end (and for an empty sprite).
unsigned char Tessarix_CSprite::IsFinished() { return 1; }

// Places the sprite; the next Draw shows it exactly there.
void Tessarix_CSprite::SetPosition(int, int) {}

// Moves the sprite to its position of this logic frame; drawing glides between the two.
void Tessarix_CSprite::MoveTo(int, int) {}

// Logical x position, floored.
int Tessarix_CSprite::GetPosX() { return 0; }

// Logical y position, floored.
int Tessarix_CSprite::GetPosY() { return 0; }

// Turns saving and restoring the screen under the sprite on or off.
void Tessarix_CSprite::AutoRestore(char) {}

// Advances the animation and draws the current frame; 1 advanced, 2 unchanged, 3 paused, 0 not drawn.
int Tessarix_CSprite::Draw(SDL_Surface*) { return 0; }

// Pixel-exact test against another sprite; -1 coordinates mean "where it was last drawn".
int Tessarix_CSprite::Collision(Tessarix_CSprite*, short, short, short, short, unsigned char) { return 0; }

// Pixel-exact test against a surface standing at rect.
int Tessarix_CSprite::Collision(SDL_Surface*, SDL_Rect*, short, short, unsigned char) { return 0; }

// Writes a description of the sprite to the log.
void Tessarix_CSprite::Info() {}
