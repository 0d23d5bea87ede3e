// mazeblast's maze: reading level files, cell geometry and cell changes.

#include <fstream>

#include "10_game_support.h"

using mazeblast::test::Cell;
using mazeblast::test::LevelText;
using mazeblast::test::OpenMaze;

namespace {

// Parses a level text into a fresh map.
bool Parse(Map& map, const std::string& text) {
  // The level is read from a string stream, so these cases need no files on disk; "map.txt" is the
  // name handed to ParseLevel with it.
  std::istringstream level(text);
  return map.ParseLevel(level, "map.txt");
}

}  // namespace

// Cells sit at every third character, so the two characters between cells are skipped whatever
// they are: a level separated by ", " and one separated by two blanks give the same codes.
TEST(MazeLevel, OnlyEveryThirdCharacterIsRead) {
  auto rows = OpenMaze();
  rows[2][5] = '2';
  rows[7][10] = '1';
  Map commas, spaces;
  ASSERT_TRUE(Parse(commas, LevelText(rows, ", ")));
  ASSERT_TRUE(Parse(spaces, LevelText(rows, "  ")));
  EXPECT_EQ(commas.GetCodes(), spaces.GetCodes());
  // Cell takes the column first: rows[2][5] is read back at Cell(5, 2), and its neighbour Cell(4,
  // 2) stays 0.
  EXPECT_EQ(commas.GetCodes()[Cell(5, 2)], 2);
  EXPECT_EQ(commas.GetCodes()[Cell(10, 7)], 1);
  EXPECT_EQ(commas.GetCodes()[Cell(4, 2)], 0);
}

TEST(MazeLevel, CellsTakeTheirIndexBoxNameAndType) {
  auto rows = OpenMaze();
  rows[2][5] = '2';
  Map map;
  ASSERT_TRUE(Parse(map, LevelText(rows)));
  map.BuildTiles();
  // With 20 cells a row, row 2, column 5 is index 2 * 20 + 5 = 45.
  ASSERT_EQ(Cell(5, 2), 45);
  const Tile& brick = *map.GetTile(45);
  // Boxes are 32 pixels square at column * 32 and row * 32: column 5 gives x = 160, row 2 gives y
  // = 64.
  EXPECT_EQ(brick.GetBox().x, 160);
  EXPECT_EQ(brick.GetBox().y, 64);
  EXPECT_EQ(brick.GetBox().w, 32);
  EXPECT_EQ(brick.GetBox().h, 32);
  EXPECT_EQ(brick.GetName(), TILE_LADRILLO);
  EXPECT_EQ(brick.GetType(), TILETYPE_WALL);
  EXPECT_EQ(map.GetTile(0)->GetName(), TILE_MURO);
  EXPECT_EQ(map.GetTile(Cell(1, 1))->GetType(), TILETYPE_FLOOR);
  // Indices outside 0 to TOTAL_TILES - 1 give no tile rather than one from another cell.
  EXPECT_EQ(map.GetTile(-1), nullptr);
  EXPECT_EQ(map.GetTile(TOTAL_TILES), nullptr);
}

TEST(MazeLevel, BrokenBrickBecomesFloorButKeepsItsName) {
  auto rows = OpenMaze();
  rows[3][4] = '2';
  Map map;
  ASSERT_TRUE(Parse(map, LevelText(rows)));
  map.BuildTiles();
  // Code 0 turns the brick into floor while its name stays brick, so what a cell is and what it is
  // called change apart.
  map.ChangeTileType(Cell(4, 3), 0);
  EXPECT_EQ(map.GetTile(Cell(4, 3))->GetType(), TILETYPE_FLOOR);
  EXPECT_EQ(map.GetTile(Cell(4, 3))->GetName(), TILE_LADRILLO);
  map.ChangeTileType(Cell(4, 3), 7);  // not a cell code: nothing changes
  EXPECT_EQ(map.GetTile(Cell(4, 3))->GetType(), TILETYPE_FLOOR);
  // Nothing is asserted here beyond the call returning for an index past the maze.
  map.ChangeTileType(TOTAL_TILES + 5, 1);  // outside the maze: ignored
}

TEST(MazeLevel, UnusableLevelsAreRefusedWithTheReason) {
  const auto good = OpenMaze();
  auto shortRow = good;
  shortRow[4] = shortRow[4].substr(0, 12);
  auto badCell = good;
  badCell[6][8] = '5';
  auto openLeft = good;
  openLeft[5][0] = '0';
  auto openBottom = good;
  openBottom[13][9] = '2';
  // Only the first six rows, so the maze ends early.
  const std::string sixRows = LevelText(std::vector<std::string>(good.begin(), good.begin() + 6));
  std::string cutRow = LevelText(shortRow);
  auto longRow = good;
  longRow[3] += "1";
  auto thousands = good;
  // Far past the row's length, to show that an overlong row is refused whatever its size.
  thousands[9] += std::string(2000, '0');
  // A full maze plus a copy of row 1 as a fifteenth row.
  const std::string extraRow = LevelText(good) + good[1] + "\n";
  struct Case {
    const char* what;
    std::string text;
    const char* reason;
  } cases[] = {
      {"empty file", "", "is empty"},
      {"only six rows", sixRows, "too short: it has 6 maze rows"},
      {"a row cut short", cutRow, "line 6: the row is too short"},
      {"a cell that is not 0, 1 or 2", LevelText(badCell), "line 8, column 8: '5' is not a cell"},
      {"an open left column", LevelText(openLeft), "line 7, column 0: the maze's outer ring must be solid"},
      {"a brick in the bottom border", LevelText(openBottom), "line 15, column 9: the maze's outer ring"},
      {"a row of 21 cells", LevelText(longRow), "line 5, column 59: the row is too long (61 characters"},
      {"a row of thousands of cells", LevelText(thousands), "line 11, column 59: the row is too long"},
      {"a fifteenth row", extraRow, "line 16, column 1: the maze has 14 rows"},
  };
  for (const Case& c : cases) {
    Map map;
    EXPECT_FALSE(Parse(map, c.text)) << c.what;
    // Reasons are matched as parts of the error, so each case lists only the words that tell it
    // apart.
    EXPECT_NE(map.GetError().find(c.reason), std::string::npos) << c.what << ": " << map.GetError();
  }
}

TEST(MazeLevel, MissingFileAndWindowsLineEnds) {
  Map missing;
  // A file that cannot be opened fails the read, and the error names the file.
  EXPECT_FALSE(missing.ReadLevel("no-such-level.txt"));
  EXPECT_NE(missing.GetError().find("cannot open the level file 'no-such-level.txt'"), std::string::npos);

  std::string text = LevelText(OpenMaze());
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // Written in binary so every line keeps its carriage return before the newline.
  std::ofstream("crlf.txt", std::ios::binary) << crlf;
  Map map;
  EXPECT_TRUE(map.ReadLevel("crlf.txt")) << map.GetError();

  // Blanks at the ends of rows and blank lines after the maze are no cells.
  std::string padded;
  // A blank and a tab go before each newline, and a blank line and a line of blanks follow the
  // last row.
  for (char c : text) padded += c == '\n' ? std::string(" \t\n") : std::string(1, c);
  Map tolerant;
  EXPECT_TRUE(Parse(tolerant, padded + "\n  \n")) << tolerant.GetError();
}
