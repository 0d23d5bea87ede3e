// mazeblast's bombs: fuses, flames along rows and columns, bricks, chains and the end of
// an explosion.

#include <set>

#include "10_game_support.h"

using mazeblast::test::Cell;
using mazeblast::test::GameRules;
using mazeblast::test::OpenMaze;

namespace {

// FramesWhile stops on the first frame whose state differs, so a fresh bomb must report EXPLODING
// after exactly this many Frame calls.
constexpr int kFuseFrames = 60;    // 3.0 s at 20 logic frames per second
constexpr int kFlameFrames = 10;   // 0.5 s

// Fixture that sets bombs straight into slots, steps logic frames through the base's Frame, then
// reads the results from the bomb slots and the map's tiles.
class Bombs : public GameRules {
 protected:
  // Puts a bomb of range 2 into a slot at cell (column, row), as a player would.
  void PlaceBomb(int slot, int column, int row) {
    // The position is the cell times the tile size: cell (10, 7) gives (320, 224), the centre
    // piece position the range test expects.
    bombs->PutBomb(slot, std::make_unique<Bomb>(column * TILE_WIDTH, row * TILE_HEIGHT, 2, Cell(column, row)));
    // Marking the cell as a bomb tile as well keeps the map in step with the slot.
    map->GetTile(Cell(column, row))->ChangeType(TILETYPE_BOMB, nullptr);
  }

  // Runs logic frames until the bomb in that slot leaves the state; the frames it took.
  int FramesWhile(int slot, BombState state, int limit = 200) {
    int frames = 0;
    // The slot is checked before its state is read, so an emptied slot ends the loop instead of
    // being dereferenced; a result equal to limit means the state never changed.
    while (bombs->GetBomb(slot) && bombs->GetBomb(slot)->GetState() == state && frames < limit) {
      Frame();
      ++frames;
    }
    return frames;
  }

  // The cells under flames, by index.
  std::set<int> BurningCells() const {
    // Burning is read from the tile name and not the type, since a broken brick has floor type yet
    // keeps its own name.
    std::set<int> cells;
    for (int index = 0; index < TOTAL_TILES; ++index)
      if (map->GetTile(index)->GetName() == TILE_FUEGO) cells.insert(index);
    return cells;
  }

  void SetUp() override {
    GameRules::SetUp();
    // The players are cleared after the base SetUp, so Frame runs the bombs with no player in the
    // maze.
    players.clear();  // the rules of the bombs alone
  }
};

}  // namespace

TEST_F(Bombs, FuseBurnsThreeSecondsFlamesHalfASecond) {
  PlaceBomb(0, 10, 7);
  EXPECT_EQ(FramesWhile(0, TICKING), kFuseFrames);
  EXPECT_EQ(bombs->GetBomb(0)->GetState(), EXPLODING);
  EXPECT_EQ(FramesWhile(0, EXPLODING), kFlameFrames);
  EXPECT_EQ(bombs->GetBomb(0)->GetState(), RESTORE);
  EXPECT_EQ(TileAt(10, 7).GetType(), TILETYPE_FLOOR) << "the bomb cell is floor again";
  Frame();
  EXPECT_EQ(bombs->GetBomb(0), nullptr) << "removed in the next logic frame";
}

TEST_F(Bombs, RangeTwoInOpenFloorCoversNineCellsWithEndPieces) {
  PlaceBomb(0, 10, 7);
  FramesWhile(0, TICKING);
  const Bomb& bomb = *bombs->GetBomb(0);
  // The centre plus two cells in each of the four directions: 1 + 4 × 2 = 9 cells.
  const std::set<int> expected = {Cell(10, 7), Cell(10, 6), Cell(10, 5), Cell(10, 8), Cell(10, 9),
                                  Cell(11, 7), Cell(12, 7), Cell(9, 7),  Cell(8, 7)};
  EXPECT_EQ(BurningCells(), expected);
  // k = 0 is the centre, k = 1 a middle piece (FIRE_COL up and down, FIRE_ROW left and right) and
  // k = 2 the end piece; each step moves 32 pixels, so up 2 is 224 - 64 = 160.
  struct Piece {
    int direction, k, x, y, tile;
  } pieces[] = {
      {BOMB_UP, 0, 320, 224, FIRE_CENTER}, {BOMB_UP, 1, 320, 192, FIRE_COL},    {BOMB_UP, 2, 320, 160, FIRE_UP},
      {BOMB_DOWN, 1, 320, 256, FIRE_COL},  {BOMB_DOWN, 2, 320, 288, FIRE_DOWN}, {BOMB_RIGHT, 1, 352, 224, FIRE_ROW},
      {BOMB_RIGHT, 2, 384, 224, FIRE_RIGHT}, {BOMB_LEFT, 1, 288, 224, FIRE_ROW}, {BOMB_LEFT, 2, 256, 224, FIRE_LEFT},
  };
  for (const Piece& p : pieces) {
    const Bomb::TildeExplosion& flame = bomb.Entry(p.direction, p.k);
    EXPECT_EQ(flame.posX, p.x) << p.direction << "/" << p.k;
    EXPECT_EQ(flame.posY, p.y) << p.direction << "/" << p.k;
    EXPECT_EQ(flame.tile, p.tile) << p.direction << "/" << p.k;
  }
  // Entries beyond the range read as posX 0, the same mark the wall and brick tests use for a
  // flame that did not get there.
  EXPECT_EQ(bomb.Entry(BOMB_DOWN, 3).posX, 0);
}

TEST_F(Bombs, FlamesStopAtWallsWithAMiddlePiece) {
  auto rows = OpenMaze();
  // Rows are indexed row first, so this puts a wall two cells right of the bomb, at (12, 7).
  rows[7][12] = '1';
  UseMaze(rows);
  // Cleared again after UseMaze, as SetUp does.
  players.clear();
  PlaceBomb(0, 10, 7);
  FramesWhile(0, TICKING);
  const Bomb& bomb = *bombs->GetBomb(0);
  // With its end cell blocked, the arm keeps a middle piece at k = 1 and has no k = 2 entry.
  EXPECT_EQ(bomb.Entry(BOMB_RIGHT, 1).tile, FIRE_ROW);
  EXPECT_EQ(bomb.Entry(BOMB_RIGHT, 2).posX, 0);
  EXPECT_EQ(TileAt(12, 7).GetName(), TILE_MURO);
  EXPECT_EQ(TileAt(12, 7).GetType(), TILETYPE_WALL) << "solid walls never break";
}

TEST_F(Bombs, ABrokenBrickBecomesFloorButStopsThisFlameAndLetsTheNextThrough) {
  auto rows = OpenMaze();
  rows[7][11] = '2';  // right next to the bomb
  UseMaze(rows);
  players.clear();
  PlaceBomb(0, 10, 7);
  FramesWhile(0, TICKING);
  EXPECT_EQ(TileAt(11, 7).GetType(), TILETYPE_FLOOR);
  EXPECT_EQ(TileAt(11, 7).GetName(), TILE_LADRILLO) << "broken, not burning";
  EXPECT_EQ(bombs->GetBomb(0)->Entry(BOMB_RIGHT, 1).posX, 0) << "the flame stopped before the brick";
  EXPECT_EQ(TileAt(12, 7).GetName(), TILE_SUELO);
  // The first bomb runs out and its slot is emptied before the second goes into slot 1 on the same
  // cell.
  FramesWhile(0, EXPLODING);
  Frame();

  PlaceBomb(1, 10, 7);
  FramesWhile(1, TICKING);
  EXPECT_EQ(TileAt(11, 7).GetName(), TILE_FUEGO) << "a later flame passes through";
  EXPECT_EQ(TileAt(12, 7).GetName(), TILE_FUEGO);
}

TEST_F(Bombs, AFlameSetsOffATickingBombInTheSameFrameAndBothEndTogether) {
  PlaceBomb(0, 10, 7);
  // Half the first fuse has burnt; bomb 1 sits two cells right, inside range 2, and bomb 2 five
  // cells left, out of it.
  Frames(30);
  PlaceBomb(1, 12, 7);  // in reach of the first bomb's right arm
  PlaceBomb(2, 5, 7);   // out of reach
  // The first bomb needs the remaining 30 of its 60 fuse frames.
  EXPECT_EQ(FramesWhile(0, TICKING), 30);
  EXPECT_EQ(bombs->GetBomb(1)->GetState(), EXPLODING) << "chained in the same logic frame";
  EXPECT_EQ(bombs->GetBomb(2)->GetState(), TICKING);
  // (14, 7) is two cells right of bomb 1 and beyond bomb 0's reach, so only the chained explosion
  // can set it on fire.
  EXPECT_EQ(TileAt(14, 7).GetName(), TILE_FUEGO) << "the chained bomb's own flames run";
  // Both went off in the same frame, so the chained bomb reaches RESTORE when the first one does.
  EXPECT_EQ(FramesWhile(0, EXPLODING), kFlameFrames);
  EXPECT_EQ(bombs->GetBomb(1)->GetState(), RESTORE);
}

TEST_F(Bombs, AfterTheExplosionItsCellsAreFloorAgain) {
  PlaceBomb(0, 10, 7);
  FramesWhile(0, TICKING);
  FramesWhile(0, EXPLODING);
  Frame();
  EXPECT_TRUE(BurningCells().empty());
  EXPECT_EQ(TileAt(10, 7).GetType(), TILETYPE_FLOOR);
  EXPECT_EQ(TileAt(10, 7).GetName(), TILE_SUELO);
  EXPECT_EQ(TileAt(12, 7).GetName(), TILE_SUELO);
}

TEST_F(Bombs, ACellStaysOnFireWhileAnotherExplosionStillCoversIt) {
  PlaceBomb(0, 10, 7);
  Frames(5);
  // Placed 5 frames later, it goes off 5 frames after the first and burns 5 frames longer.
  PlaceBomb(1, 10, 10);  // its upward arm reaches (10, 8) and (10, 9), as does the first bomb's
  FramesWhile(0, TICKING);
  Frames(5);
  ASSERT_EQ(bombs->GetBomb(1)->GetState(), EXPLODING);
  FramesWhile(0, EXPLODING);
  Frame();
  ASSERT_EQ(bombs->GetBomb(0), nullptr);
  EXPECT_EQ(TileAt(10, 9).GetName(), TILE_FUEGO) << "the second explosion still burns here";
  EXPECT_EQ(TileAt(10, 6).GetName(), TILE_SUELO) << "only the first explosion burnt here";
}

TEST_F(Bombs, APlayerOnTheBombWhenItGoesOffDies) {
  UseMaze(OpenMaze());
  DropBomb(0);
  // Runs one frame past the fuse with the player still on the bomb's cell.
  for (int frame = 0; frame < kFuseFrames + 1; ++frame) Frame();
  EXPECT_EQ(players[0]->GetState(), DYING);
}

TEST_F(Bombs, FreeSlotsArePerPlayer) {
  // Player 0's search starts at slot 0 and player 1's at slot 12; the second argument bounds how
  // many of a player's slots are searched, as three filled slots give -1 with 3 yet 15 with 4.
  EXPECT_EQ(bombs->GetFreeBomb(0, 3), 0);
  EXPECT_EQ(bombs->GetFreeBomb(1, 3), 12);
  PlaceBomb(12, 3, 3);
  PlaceBomb(13, 5, 3);
  EXPECT_EQ(bombs->GetFreeBomb(1, 3), 14);
  PlaceBomb(14, 7, 3);
  EXPECT_EQ(bombs->GetFreeBomb(1, 3), -1);
  EXPECT_EQ(bombs->GetFreeBomb(1, 4), 15);
  EXPECT_EQ(bombs->GetFreeBomb(4, 3), -1) << "there are four players' worth of slots";
}
