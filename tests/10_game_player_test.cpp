// mazeblast's players: keys to velocity, movement, sliding round corners, bombs, death
// and coming back.

#include "10_game_support.h"

using mazeblast::test::Cell;
using mazeblast::test::GameRules;
using mazeblast::test::Key;
using mazeblast::test::OpenMaze;

namespace {

class Players : public GameRules {
 protected:
  // Player 0 answers the arrow keys and right shift, player 1 the letter keys and left shift, as
  // the tests below show. UseMaze destroys and rebuilds the players, so a reference from One() or
  // Two() is only good until the next UseMaze call.
  Player& One() { return *players[0]; }
  Player& Two() { return *players[1]; }
};

}  // namespace

// The collision box sits 3 px right of and 29 px below the sprite position: 32 + 3 = 35 and 3 + 29
// = 32. That puts the 26 by 26 box inside cell (1, 1), which spans 32..64 on both axes.
TEST_F(Players, StartWhereTheGameSaysWithTheirBoxAtTheFeet) {
  EXPECT_EQ(One().GetX(), 32);
  EXPECT_EQ(One().GetY(), 3);
  EXPECT_EQ(Two().GetX(), 576);
  EXPECT_EQ(Two().GetY(), 3);
  const SDL_Rect& box = One().GetCollisionBox();
  EXPECT_EQ(box.x, 35);
  EXPECT_EQ(box.y, 32);
  EXPECT_EQ(box.w, 26);
  EXPECT_EQ(box.h, 26);
  EXPECT_EQ(One().GetNumBombs(), 3);
  EXPECT_EQ(One().GetFireRange(), 2);
}

// Each player ignores the other player's keys: d does nothing for player one, and the arrow keys
// do nothing for player two. Speed is 8 px per frame, negative going left, and releasing the key
// brings it back to 0.
TEST_F(Players, EachPlayerHearsOnlyItsOwnKeys) {
  One().HandleInput(Key(SDLK_d, true));
  Two().HandleInput(Key(SDLK_RIGHT, true));
  EXPECT_EQ(One().GetXVel(), 0);
  EXPECT_EQ(Two().GetXVel(), 0);
  One().HandleInput(Key(SDLK_RIGHT, true));
  Two().HandleInput(Key(SDLK_a, true));
  EXPECT_EQ(One().GetXVel(), 8);
  EXPECT_EQ(Two().GetXVel(), -8);
  One().HandleInput(Key(SDLK_RIGHT, false));
  EXPECT_EQ(One().GetXVel(), 0);
}

// A release with no press before it must not leave a negative speed. A repeated press followed by
// one release must bring the speed back to 0, so velocity does not pile up once per event.
TEST_F(Players, UnpairedKeyEventsDoNotLeaveThePlayerWalking) {
  One().HandleInput(Key(SDLK_UP, false));  // released without a press the game saw
  EXPECT_EQ(One().GetYVel(), 0);
  One().HandleInput(Key(SDLK_UP, true));
  One().HandleInput(Key(SDLK_UP, true));  // a repeated press
  One().HandleInput(Key(SDLK_UP, false));
  EXPECT_EQ(One().GetYVel(), 0);
}

// While right and down are both held, x goes 32, 40, 48 and y stays 3, so the horizontal key wins.
// Once right is released, down takes over and y goes from 3 to 11.
TEST_F(Players, HoldingRightMovesEightPixelsAFrameAndWinsOverDown) {
  One().HandleInput(Key(SDLK_RIGHT, true));
  Frame();
  EXPECT_EQ(One().GetX(), 40);
  One().HandleInput(Key(SDLK_DOWN, true));
  Frame();
  EXPECT_EQ(One().GetX(), 48);
  EXPECT_EQ(One().GetY(), 3);
  One().HandleInput(Key(SDLK_RIGHT, false));
  Frame();
  EXPECT_EQ(One().GetX(), 48);
  EXPECT_EQ(One().GetY(), 11);
}

// The start cell (1, 1) has the solid ring above it and to its left, so a step up or left leaves
// the position unchanged.
TEST_F(Players, WallsStopThePlayer) {
  One().HandleInput(Key(SDLK_UP, true));
  Frame();
  EXPECT_EQ(One().GetY(), 3) << "the top border is right above the start";
  One().HandleInput(Key(SDLK_UP, false));
  One().HandleInput(Key(SDLK_LEFT, true));
  Frame();
  EXPECT_EQ(One().GetX(), 32);
}

// A player next to a wall corner walks into it; the corner rule may push him sideways.
TEST_F(Players, SlidesRoundCornersItMissesByTwoStepsAtMost) {
  // Each case places the collision box at boxX, boxY beside a single wall at cell (5, 3) and takes
  // one step. In the first case the box spans y 118..144 and overlaps the wall's rows 96..128 by
  // 10 px. The step right is blocked, and the player slides down 8 px: sprite y goes from 118 - 29
  // = 89 to 97. With an 18 px overlap (box y 110) there is no slide and y stays at 81. So a slide
  // happens only when the overlap is no more than two 8 px steps.
  struct Case {
    const char* what;
    SDLKey key;
    int boxX, boxY;          // collision box before the step
    int expectX, expectY;    // sprite position after the step
  } cases[] = {
      // Wall cell (5, 3) spans x 160..192, y 96..128.
      {"walking right, 10 px of the box beside the wall's bottom: slides down", SDLK_RIGHT, 136, 118, 133, 97},
      {"walking right, 10 px beside the wall's top: slides up", SDLK_RIGHT, 136, 80, 133, 43},
      {"walking right, 16 px beside the wall's bottom: still slides", SDLK_RIGHT, 136, 112, 133, 91},
      {"walking right, 18 px beside the wall's bottom: stops", SDLK_RIGHT, 136, 110, 133, 81},
      {"walking down, 10 px beside the wall's right: slides right", SDLK_DOWN, 182, 72, 187, 43},
      {"walking down, 10 px beside the wall's left: slides left", SDLK_DOWN, 144, 72, 133, 43},
  };
  // A fresh maze is built for each case, because UseMaze also recreates the players. This drops
  // the previous case's position and held key.
  for (const Case& c : cases) {
    auto rows = OpenMaze();
    rows[3][5] = '1';
    UseMaze(rows);
    // SetPosition takes sprite coordinates, so the case's box corner is turned back into a sprite
    // position by subtracting the adjust offsets.
    One().SetPosition(c.boxX - COLLISION_X_ADJUST, c.boxY - COLLISION_Y_ADJUST);
    One().HandleInput(Key(c.key, true));
    Frame();
    EXPECT_EQ(One().GetX(), c.expectX) << c.what;
    EXPECT_EQ(One().GetY(), c.expectY) << c.what;
  }
}

// Walls at (5, 2), (5, 3) and (5, 4) make the cell the player would slide toward solid as well.
// The step is simply refused: y stays at 118 - 29 = 89 and x stays at 133.
TEST_F(Players, NoSlideWhenBothSidesOfTheBlockingCellAreSolid) {
  auto rows = OpenMaze();
  rows[2][5] = rows[3][5] = rows[4][5] = '1';
  UseMaze(rows);
  One().SetPosition(136 - COLLISION_X_ADJUST, 118 - COLLISION_Y_ADJUST);
  One().HandleInput(Key(SDLK_RIGHT, true));
  Frame();
  EXPECT_EQ(One().GetX(), 133);
  EXPECT_EQ(One().GetY(), 89);
}

// The dropped bomb turns cell (1, 1) into a bomb tile, and GetInBomb records that cell so the
// dropper can still walk off it. Four frames at 8 px take x from 32 to 64, one full cell. After
// that GetInBomb reads 0, and stepping back left is refused.
TEST_F(Players, BombCellIsPassableUntilTheDropperHasLeftIt) {
  DropBomb(0);
  ASSERT_NE(bombs->GetBomb(0), nullptr);
  EXPECT_EQ(bombs->GetBomb(0)->GetIdTile(), Cell(1, 1));
  EXPECT_EQ(TileAt(1, 1).GetType(), TILETYPE_BOMB);
  EXPECT_EQ(One().GetInBomb(), Cell(1, 1));

  One().HandleInput(Key(SDLK_RIGHT, true));
  Frames(4);
  EXPECT_EQ(One().GetX(), 64) << "walks off his own bomb";
  One().HandleInput(Key(SDLK_RIGHT, false));
  One().HandleInput(Key(SDLK_LEFT, true));
  Frame();
  EXPECT_EQ(One().GetInBomb(), 0);
  EXPECT_EQ(One().GetX(), 64) << "once off it, the bomb blocks him";
}

// A bomb is dropped each time the player advances; after three bombs are in play, the fourth
// request leaves slot 3 empty. GetFreeBomb(0, 3) then reports -1.
TEST_F(Players, AFourthBombIsRefusedWhileThreeAreInPlay) {
  One().HandleInput(Key(SDLK_RIGHT, true));
  for (int bomb = 0; bomb < 4; ++bomb) {
    DropBomb(0);
    Frames(4);  // one cell further
  }
  EXPECT_NE(bombs->GetBomb(0), nullptr);
  EXPECT_NE(bombs->GetBomb(1), nullptr);
  EXPECT_NE(bombs->GetBomb(2), nullptr);
  EXPECT_EQ(bombs->GetBomb(3), nullptr);
  EXPECT_EQ(TileAt(5, 1).GetType(), TILETYPE_FLOOR) << "no fourth bomb cell";
  EXPECT_EQ(bombs->GetFreeBomb(0, 3), -1);
}

// Player two's start is cell (18, 1), since 576 = 18 × 32. His bomb lands in slot 12, and slot 0
// stays empty.
TEST_F(Players, SecondPlayerUsesSlotsFromTwelve) {
  DropBomb(1);
  EXPECT_NE(bombs->GetBomb(12), nullptr);
  EXPECT_EQ(bombs->GetBomb(12)->GetIdTile(), Cell(18, 1));
  EXPECT_EQ(bombs->GetBomb(0), nullptr);
}

// A second drop on a cell that already holds a bomb leaves slot 1 empty.
TEST_F(Players, ASecondBombOnTheSameCellIsNotDropped) {
  DropBomb(0);
  DropBomb(0);
  EXPECT_NE(bombs->GetBomb(0), nullptr);
  EXPECT_EQ(bombs->GetBomb(1), nullptr);
}

// Three frames down take y from 3 to 27. The next frame's step brings the box to y 64..90, inside
// cell (1, 2), which is then on fire. While DYING the position is frozen and the bomb key does
// nothing. F1 acts on release and gives RESPAWN, then the next frame gives NORMAL at the start
// position (32, 3). Down is released first so that frame does not also move him.
TEST_F(Players, FireKillsAndTheComeBackKeyRevivesAtTheStart) {
  One().HandleInput(Key(SDLK_DOWN, true));
  Frames(3);
  map->GetTile(Cell(1, 2))->ChangeName(TILE_FUEGO);
  Frame();
  EXPECT_EQ(One().GetState(), DYING);
  const int deadY = One().GetY();
  Frame();
  EXPECT_EQ(One().GetY(), deadY) << "the dead do not walk";

  Tap(0, SDLK_RSHIFT);
  EXPECT_EQ(One().GetState(), DYING) << "no bombs from the dead";
  map->GetTile(Cell(1, 2))->ChangeName(TILE_SUELO);
  Tap(0, SDLK_F1);
  EXPECT_EQ(One().GetState(), RESPAWN);
  One().HandleInput(Key(SDLK_DOWN, false));
  Frame();
  EXPECT_EQ(One().GetState(), NORMAL);
  EXPECT_EQ(One().GetX(), 32);
  EXPECT_EQ(One().GetY(), 3);
  EXPECT_EQ(bombs->GetBomb(0), nullptr);
}

// Here the start cell itself burns, so after F1 the player comes back into the fire. The next
// frame finds him DYING again.
TEST_F(Players, ComingBackIntoFireDiesAgain) {
  map->GetTile(Cell(1, 1))->ChangeName(TILE_FUEGO);
  Frame();
  ASSERT_EQ(One().GetState(), DYING);
  Tap(0, SDLK_F1);
  Frame();
  EXPECT_EQ(One().GetState(), DYING);
}

// Five frames holding a move player two 5 × 8 = 40 px, from 576 to 536. F2 is his come-back key;
// while he is alive it returns him to 576 and his state stays NORMAL.
TEST_F(Players, ComeBackKeyWhileAlivePutsThePlayerBackAtTheStart) {
  Two().HandleInput(Key(SDLK_a, true));
  Frames(5);
  Two().HandleInput(Key(SDLK_a, false));
  EXPECT_EQ(Two().GetX(), 536);
  Tap(1, SDLK_F2);
  Frame();
  EXPECT_EQ(Two().GetX(), 576);
  EXPECT_EQ(Two().GetState(), NORMAL);
}

// CheckBoxCollision needs a real overlap: boxes that only share the edge x = 32 do not collide,
// while a 1 px overlap does. GetNearTiles(35, 32) lands in column 35 / 32 = 1 and row 32 / 32 = 1,
// so it returns Cell(1, 1) = 21 plus 22, 41 and 42 (right, below, below-right), using 20 columns.
TEST(PlayerGeometry, BoxesThatOnlyTouchDoNotCollide) {
  const SDL_Rect a = {0, 0, 32, 32};
  const SDL_Rect touching = {32, 0, 32, 32};
  const SDL_Rect overlapping = {31, 31, 32, 32};
  EXPECT_FALSE(Player::CheckBoxCollision(a, touching));
  EXPECT_TRUE(Player::CheckBoxCollision(a, overlapping));
  const Player::NearTiles near = Player::GetNearTiles(35, 32);
  EXPECT_EQ(near, (Player::NearTiles{21, 22, 41, 42}));
}
