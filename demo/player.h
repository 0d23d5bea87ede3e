// player.h - one of the two figures: keys to velocity, movement with sliding collision
// against the maze, dropping bombs, dying in the fire and coming back.
//
// Depends on: map.h, bomb_manager.h, tessarix.h (Tessarix_CSprite, IPrimitives), main.h.
// Build settings: none.

#pragma once

#include <array>
#include <memory>

#include <tessarix.h>

#include "main.h"

class Map;
class BombManager;

enum PlayerState { NORMAL = 0, PUTING_BOMB = 1, DYING = 2, RESPAWN = 3 };

// Sprite animation states the player selects.
constexpr int PLAYER_ANIM_DOWN = 0x2000;
constexpr int PLAYER_ANIM_UP = 0x4000;
constexpr int PLAYER_ANIM_RIGHT = 0x0800;
constexpr int PLAYER_ANIM_LEFT = 0x1000;
constexpr int PLAYER_ANIM_DYING = 0x8000;

class Player {
 public:
  // The four cells a collision box can touch: a 2 x 2 block from its top-left corner's cell.
  using NearTiles = std::array<int, 4>;

  // Loads the sprite from the package; a null package makes a player without looks.
  Player(const char* package, const char* spriteName, int index);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  void HandleInput(const SDL_Event& event);
  void HandleEvent(BombManager* bombs, Map* map);
  void Move(Map* map);
  void Draw();
  void DrawCollisionBox();

  SDL_Rect& GetCollisionBox() { return collisionBox; }
  int GetNumBombs() const { return numBombs; }
  int GetFireRange() const { return fireRange; }
  PlayerState GetState() const { return state; }
  int GetX() const { return x; }
  int GetY() const { return y; }
  int GetXVel() const { return xVel; }
  int GetYVel() const { return yVel; }
  int GetInBomb() const { return inBomb; }
  int GetId() const { return idPlayer; }
  // True when the sprite was loaded.
  bool IsLoaded() const;
  // The player's sprite, for checks of how it draws.
  const Tessarix_CSprite& Sprite() const { return *spr; }
  // Puts the player at (x, y) at once.
  void SetPosition(int newX, int newY);

  // True when the key is one of the keys of player `index` (0 or 1).
  static bool IsPlayerKey(int index, SDLKey key);

  static bool CheckBoxCollision(const SDL_Rect& a, const SDL_Rect& b);
  static NearTiles GetNearTiles(int bx, int by);

 private:
  // What a key does for this player.
  enum class Action { kNone, kUp, kDown, kLeft, kRight, kBomb, kRespawn };
  static constexpr int kActions = 7;

  Action ActionOf(SDLKey key) const;
  void ChangeVelocity(Action action, int sign);
  void UpdateBox();
  int TouchesWall(Map* map, const SDL_Rect& box, const NearTiles& near);
  void TouchesFire(Map* map, const NearTiles& near);
  int SlidePlayer(Map* map, const SDL_Rect& box, int cell, bool horizontal);
  int CheckSlide(const SDL_Rect& a, const SDL_Rect& b, bool horizontal, bool firstFree, bool secondFree) const;
  void DropBomb(BombManager* bombs, Map* map);
  void MoveAlong(Map* map, int& axis, int velocity, int& sideAxis, bool horizontal);
  void PaintSuit();

  int x, y;
  SDL_Rect collisionBox;
  int xVel = 0, yVel = 0;
  int velPlayer = 8;
  std::unique_ptr<Tessarix_CSprite> spr;
  int numBombs = 3;
  int fireRange = 2;
  int inBomb = 0;
  int idPlayer;
  PlayerState state = NORMAL;
  std::array<bool, kActions> held{};
};
