// player.cpp - one of the two figures: keys to velocity, sliding collision against the
// maze, bombs, death in the fire and coming back to the start.
//
// Depends on: map, bomb, bomb_manager, tessarix.h (Tessarix_CSprite, the engine's screen), main.h.
// Build settings: none.

#include "player.h"

#include <cstring>

#include "bomb.h"
#include "bomb_manager.h"
#include "map.h"

// ---- Types and constants -------------------------------------------------

namespace {

// Keys of one player: up, down, left, right, bomb, come back.
struct KeyBindings {
  SDLKey up, down, left, right, bomb, respawn;
};
constexpr KeyBindings kBindings[] = {
    {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_RSHIFT, SDLK_F1},
    {SDLK_w, SDLK_s, SDLK_a, SDLK_d, SDLK_LSHIFT, SDLK_F2},
};
constexpr int kPlayers = 2;

// The point under the player's feet where its bombs go, relative to the sprite.
constexpr int kFeetX = 16;
constexpr int kFeetY = 41;
constexpr char kSpriteBlockType[] = "SPR";

// ---- Internal helpers ----------------------------------------------------

// True when the cell exists and can be walked on.
bool IsFloor(const Map* map, int index) {
  const Tile* tile = map->GetTile(index);
  return tile && tile->GetType() == TILETYPE_FLOOR;
}

// Replaces one exact colour of a locked 32- or 24-bit surface by another.
void SwapColor(SDL_Surface* surface, Uint32 from, Uint32 to) {
  const int bytes = surface->format->BytesPerPixel;
  for (int row = 0; row < surface->h; ++row) {
    Uint8* pixel = static_cast<Uint8*>(surface->pixels) + row * surface->pitch;
    for (int column = 0; column < surface->w; ++column, pixel += bytes) {
      Uint32 value = 0;
      std::memcpy(&value, pixel, static_cast<size_t>(bytes));
      if (value == from) std::memcpy(pixel, &to, static_cast<size_t>(bytes));
    }
  }
}

// True when the player's suit colours differ from the sheet's.
bool SuitDiffers(int team) {
  for (int shade = 0; shade < 3; ++shade) {
    const SuitColor& from = kSheetSuit[shade];
    const SuitColor& to = kPlayerSuit[team][shade];
    if (from.r != to.r || from.g != to.g || from.b != to.b) return true;
  }
  return false;
}

}  // namespace

// ---- Internal helpers (members) -------------------------------------------

// What a key does for this player; kNone for other players' keys.
Player::Action Player::ActionOf(SDLKey key) const {
  if (idPlayer < 0 || idPlayer >= kPlayers) return Action::kNone;
  const KeyBindings& keys = kBindings[idPlayer];
  if (key == keys.up) return Action::kUp;
  if (key == keys.down) return Action::kDown;
  if (key == keys.left) return Action::kLeft;
  if (key == keys.right) return Action::kRight;
  if (key == keys.bomb) return Action::kBomb;
  if (key == keys.respawn) return Action::kRespawn;
  return Action::kNone;
}

// True when the key is one of the keys of player `index` (0 or 1).
bool Player::IsPlayerKey(int index, SDLKey key) {
  if (index < 0 || index >= kPlayers) return false;
  const KeyBindings& keys = kBindings[index];
  for (SDLKey bound : {keys.up, keys.down, keys.left, keys.right, keys.bomb, keys.respawn})
    if (key == bound) return true;
  return false;
}

// Adds (sign +1) or takes back (sign -1) the velocity that a direction key gives.
void Player::ChangeVelocity(Action action, int sign) {
  const int step = sign * velPlayer;
  switch (action) {
    case Action::kUp: yVel -= step; break;
    case Action::kDown: yVel += step; break;
    case Action::kLeft: xVel -= step; break;
    case Action::kRight: xVel += step; break;
    default: break;
  }
}

// Puts the collision box at the player's feet.
void Player::UpdateBox() {
  collisionBox.x = static_cast<Sint16>(x + COLLISION_X_ADJUST);
  collisionBox.y = static_cast<Sint16>(y + COLLISION_Y_ADJUST);
  collisionBox.w = COLLISION_SIZE;
  collisionBox.h = COLLISION_SIZE;
}

// Steps along one axis; when a wall is hit, steps back and maybe slides along the other.
void Player::MoveAlong(Map* map, int& axis, int velocity, int& sideAxis, bool horizontal) {
  axis += velocity;
  UpdateBox();
  const int cell = TouchesWall(map, collisionBox, GetNearTiles(collisionBox.x, collisionBox.y));
  if (cell == 0) return;
  sideAxis += SlidePlayer(map, collisionBox, cell, horizontal);
  axis -= velocity;
  UpdateBox();
}

// The first near cell that blocks the box (wall, or bomb once its dropper has left it); 0 for none.
int Player::TouchesWall(Map* map, const SDL_Rect& box, const NearTiles& near) {
  if (inBomb) {
    const Tile* bombCell = map->GetTile(inBomb);
    if (!bombCell || !CheckBoxCollision(box, bombCell->GetBox())) inBomb = 0;
  }
  for (const int cell : near) {
    const Tile* tile = map->GetTile(cell);
    if (!tile || !CheckBoxCollision(box, tile->GetBox())) continue;
    if (tile->GetType() == TILETYPE_WALL || (tile->GetType() == TILETYPE_BOMB && inBomb == 0)) return cell;
  }
  return 0;
}

// Kills the player when its box overlaps a cell under flames.
void Player::TouchesFire(Map* map, const NearTiles& near) {
  for (const int cell : near) {
    const Tile* tile = map->GetTile(cell);
    if (!tile || tile->GetName() != TILE_FUEGO || !CheckBoxCollision(collisionBox, tile->GetBox())) continue;
    if (state != DYING) {
      state = DYING;
      spr->SelectAnim(PLAYER_ANIM_DYING);
      spr->Resume();
      // The dead stop where they fell; without this the sprite would keep being drawn
      // between its last two positions.
      spr->SetPosition(x, y);
    }
  }
}

// The sideways step that takes the player round the blocking cell, or 0.
int Player::SlidePlayer(Map* map, const SDL_Rect& box, int cell, bool horizontal) {
  const int across = horizontal ? MAP_COLUMNS : 1;
  const bool firstFree = IsFloor(map, cell - across);
  const bool secondFree = IsFloor(map, cell + across);
  const Tile* blocking = map->GetTile(cell);
  if ((!firstFree && !secondFree) || !blocking) return 0;
  return CheckSlide(box, blocking->GetBox(), horizontal, firstFree, secondFree);
}

// +/- one speed step when box a misses the free side of cell b by at most two steps.
int Player::CheckSlide(const SDL_Rect& a, const SDL_Rect& b, bool horizontal, bool firstFree,
                       bool secondFree) const {
  const int reach = 2 * velPlayer;
  const int aStart = horizontal ? a.y : a.x;
  const int aEnd = aStart + (horizontal ? a.h : a.w);
  const int bStart = horizontal ? b.y : b.x;
  const int bEnd = bStart + (horizontal ? b.h : b.w);
  if (secondFree && bEnd - aStart <= reach) return velPlayer;
  if (firstFree && aEnd - bStart <= reach) return -velPlayer;
  return 0;
}

// Drops a bomb into the cell under the player's feet, if a slot of its own is free.
void Player::DropBomb(BombManager* bombs, Map* map) {
  const int slot = bombs->GetFreeBomb(idPlayer, numBombs);
  if (slot < 0) return;
  const int bx = ((x + kFeetX) / TILE_WIDTH) * TILE_WIDTH;
  const int by = ((y + kFeetY) / TILE_HEIGHT) * TILE_HEIGHT;
  const int index = Map::IndexAt(bx, by);
  Tile* cell = map->GetTile(index);
  if (!cell || cell->GetType() == TILETYPE_BOMB) return;
  bombs->PutBomb(slot, std::make_unique<Bomb>(bx, by, fireRange, index));
  cell->ChangeType(TILETYPE_BOMB, nullptr);
  inBomb = index;
}

// Gives the second player its own suit colours on its copy of the sheet, then gives the
// sheet back so that the sprite keeps drawing the fast way.
void Player::PaintSuit() {
  const int team = idPlayer % kPlayers;
  if (!SuitDiffers(team)) return;
  SDL_Surface* sheet = spr->GetSurface();
  if (sheet && sheet->format->BytesPerPixel >= 3 && SDL_LockSurface(sheet) == 0) {
    for (int shade = 0; shade < 3; ++shade) {
      const SuitColor& from = kSheetSuit[shade];
      const SuitColor& to = kPlayerSuit[team][shade];
      SwapColor(sheet, SDL_MapRGB(sheet->format, from.r, from.g, from.b), SDL_MapRGB(sheet->format, to.r, to.g, to.b));
    }
    SDL_UnlockSurface(sheet);
  }
  spr->ReturnSurface();
}

// ---- Public interface ----------------------------------------------------

// Makes player `index` (0 or 1) at its start, with its sprite loaded from the package.
Player::Player(const char* package, const char* spriteName, int index)
    : x(INIT_X[index % kPlayers]), y(INIT_Y[index % kPlayers]), spr(std::make_unique<Tessarix_CSprite>()),
      idPlayer(index) {
  UpdateBox();
  if (package && spr->Load(package, spriteName, kSpriteBlockType)) PaintSuit();
  spr->SetPosition(x, y);
  spr->SelectAnim(PLAYER_ANIM_DOWN);
  spr->AutoRestore(0);
}

// Deletes the sprite.
Player::~Player() = default;

// True when the sprite was loaded.
bool Player::IsLoaded() const {
  int frameWidth = 0;
  spr->GetOffset(&frameWidth, nullptr);  // asks without taking the sheet out of the sprite's hands
  return frameWidth > 0;
}

// Turns this player's key presses and releases into velocity, bombs and coming back.
void Player::HandleInput(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return;
  const Action action = ActionOf(event.key.keysym.sym);
  if (action == Action::kNone) return;
  bool& isHeld = held[static_cast<size_t>(action)];
  if (event.type == SDL_KEYDOWN) {
    // A second press without a release in between (or a release the game never saw a
    // press for) would leave the player walking on his own.
    if (!isHeld) ChangeVelocity(action, +1);
    isHeld = true;
    return;
  }
  if (isHeld) ChangeVelocity(action, -1);
  isHeld = false;
  if (action == Action::kRespawn) state = RESPAWN;
  if (action == Action::kBomb && state != DYING) state = PUTING_BOMB;
}

// Once per logic frame before Move: fire, a pending bomb and a pending return to the start.
void Player::HandleEvent(BombManager* bombs, Map* map) {
  TouchesFire(map, GetNearTiles(collisionBox.x, collisionBox.y));
  if (state == PUTING_BOMB) {
    DropBomb(bombs, map);
    state = NORMAL;
  }
  if (state == RESPAWN) {
    SetPosition(INIT_X[idPlayer % kPlayers], INIT_Y[idPlayer % kPlayers]);
    spr->SelectAnim(PLAYER_ANIM_DOWN);
    state = NORMAL;
  }
}

// Once per logic frame: walks by the velocity, sliding round corners it nearly clears.
void Player::Move(Map* map) {
  if (state == DYING) return;
  if (xVel == 0 && yVel == 0) {
    spr->SelectFrame(0);
    spr->Pause();
  } else {
    spr->Resume();
    if (xVel != 0) {
      spr->SelectAnim(xVel > 0 ? PLAYER_ANIM_RIGHT : PLAYER_ANIM_LEFT);
      MoveAlong(map, x, xVel, y, true);
    } else {
      spr->SelectAnim(yVel > 0 ? PLAYER_ANIM_DOWN : PLAYER_ANIM_UP);
      MoveAlong(map, y, yVel, x, false);
    }
  }
  spr->MoveTo(x, y);
}

// Draws the player's sprite on the screen.
void Player::Draw() { spr->Draw(nullptr); }

// Draws the outline of the collision box in red on the screen.
void Player::DrawCollisionBox() {
  SDL_Surface* screen = Tessarix.screen;
  if (!screen || !IPrimitives) return;
  const SDL_Rect& box = collisionBox;
  IPrimitives->Rect(screen, box.x, static_cast<short>(box.x + box.w), box.y, static_cast<short>(box.y + box.h),
                    SDL_MapRGB(screen->format, 255, 0, 0));
}

// Puts the player at (x, y) at once, box and sprite with it.
void Player::SetPosition(int newX, int newY) {
  x = newX;
  y = newY;
  UpdateBox();
  spr->SetPosition(x, y);
}

// True when two rectangles overlap with a positive area.
bool Player::CheckBoxCollision(const SDL_Rect& a, const SDL_Rect& b) {
  return a.y + a.h > b.y && a.y < b.y + b.h && a.x + a.w > b.x && a.x < b.x + b.w;
}

// The 2 x 2 block of cells whose top-left cell holds the point (bx, by).
Player::NearTiles Player::GetNearTiles(int bx, int by) {
  const int column = bx / TILE_WIDTH;
  const int row = by / TILE_HEIGHT;
  const int topLeft = column + MAP_COLUMNS * row;
  return {topLeft, topLeft + 1, topLeft + MAP_COLUMNS, topLeft + MAP_COLUMNS + 1};
}
