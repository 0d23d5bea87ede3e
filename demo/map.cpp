// map.cpp - the maze: level file reading, cell pictures, drawing and cell changes.
//
// Depends on: tile, tessarix.h (Tessarix_CTile, ILogSystem), main.h.
// Build settings: none.

#include "map.h"

#include <fstream>

// ---- Types and constants -------------------------------------------------

namespace {

constexpr int kCodeFloor = 0;
constexpr int kCodeWall = 1;
constexpr int kCodeBrick = 2;
constexpr int kCellStride = 3;  // a cell character, then two separators
constexpr int kRowLength = (MAP_COLUMNS - 1) * kCellStride + 1;
constexpr char kTileBlockType[] = "TILE";

// ---- Internal helpers ----------------------------------------------------

// The name a cell code gives its cell.
int NameOf(int code) { return code == kCodeWall ? TILE_MURO : code == kCodeBrick ? TILE_LADRILLO : TILE_SUELO; }

// The type a cell code gives its cell.
int TypeOf(int code) { return code == kCodeFloor ? TILETYPE_FLOOR : TILETYPE_WALL; }

// The line without the spaces, tabs and carriage return at its end.
std::string WithoutTrailingBlanks(std::string line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.pop_back();
  return line;
}

// Loads one picture of the maze from the package; null when the block is missing.
std::unique_ptr<Tessarix_CTile> LoadPicture(const char* package, const char* name) {
  auto picture = std::make_unique<Tessarix_CTile>();
  if (!picture->Load(package, name, kTileBlockType)) return nullptr;
  return picture;
}

}  // namespace

// ---- Internal helpers (members) -------------------------------------------

// Records why loading failed and logs it; always false.
bool Map::Fail(const std::string& message) {
  error = message;
  ILogSystem.Msg(0, " \xB7 [Map::Load()] Error: %s.\n", message.c_str());
  return false;
}

// ---- Public interface ----------------------------------------------------

// An empty maze: no cells, no pictures.
Map::Map() = default;

// Deletes the cells and the three pictures.
Map::~Map() = default;

// Reads the level, loads the pictures and builds the 280 cells.
bool Map::Load(const char* package, const char* levelFile) {
  if (!ReadLevel(levelFile) || !LoadPictures(package)) return false;
  BuildTiles();
  return true;
}

// Reads the cell codes of a level file; false with a message when it cannot be used.
bool Map::ReadLevel(const char* levelFile) {
  std::ifstream level(levelFile);
  if (!level) return Fail(std::string("cannot open the level file '") + levelFile + "'");
  return ParseLevel(level, levelFile);
}

// Reads the cell codes from a level text: a free first line, then exactly 14 rows of exactly
// 20 cells; blank lines may follow.
bool Map::ParseLevel(std::istream& level, const std::string& levelName) {
  std::string line;
  if (!std::getline(level, line)) return Fail("level file '" + levelName + "' is empty");
  for (int row = 0; row < MAP_ROWS; ++row) {
    if (!std::getline(level, line))
      return Fail("level file '" + levelName + "' is too short: it has " + std::to_string(row) +
                  " maze rows, 14 are needed");
    if (!ParseRow(WithoutTrailingBlanks(line), row, "level file '" + levelName + "', line " + std::to_string(row + 2)))
      return false;
  }
  for (int lineNumber = MAP_ROWS + 2; std::getline(level, line); ++lineNumber) {
    if (!WithoutTrailingBlanks(line).empty())
      return Fail("level file '" + levelName + "', line " + std::to_string(lineNumber) +
                  ", column 1: the maze has 14 rows; nothing may follow them");
  }
  return true;
}

// Reads the 20 cells of one maze row; false with a message naming line and column.
bool Map::ParseRow(const std::string& line, int row, const std::string& where) {
  if (static_cast<int>(line.size()) < kRowLength)
    return Fail(where + ": the row is too short (" + std::to_string(line.size()) + " characters, " +
                std::to_string(kRowLength) + " needed for 20 cells)");
  if (static_cast<int>(line.size()) > kRowLength)
    return Fail(where + ", column " + std::to_string(kRowLength + 1) + ": the row is too long (" +
                std::to_string(line.size()) + " characters, " + std::to_string(kRowLength) + " make 20 cells)");
  for (int column = 0; column < MAP_COLUMNS; ++column) {
    const char cell = line[static_cast<size_t>(column * kCellStride)];
    if (cell < '0' || cell > '2')
      return Fail(where + ", column " + std::to_string(column) + ": '" + std::string(1, cell) +
                  "' is not a cell ('0' floor, '1' wall, '2' brick)");
    const int code = cell - '0';
    // The outer ring keeps players and flames inside the maze; the leftmost column must
    // not burn either, since flames and breaking bricks mark an unused entry with x = 0.
    const bool ring = row == 0 || row == MAP_ROWS - 1 || column == 0 || column == MAP_COLUMNS - 1;
    if (ring && code != kCodeWall)
      return Fail(where + ", column " + std::to_string(column) + ": the maze's outer ring must be solid wall ('1')");
    mapaDB[static_cast<size_t>(row * MAP_COLUMNS + column)] = code;
  }
  return true;
}

// Loads the floor, wall and brick pictures; false with a message when one is missing.
bool Map::LoadPictures(const char* package) {
  suelo = LoadPicture(package, "suelo");
  muro = LoadPicture(package, "muro");
  ladrillo = LoadPicture(package, "ladrillo");
  for (const char* missing : {suelo ? nullptr : "suelo", muro ? nullptr : "muro", ladrillo ? nullptr : "ladrillo"})
    if (missing)
      return Fail(std::string("tile '") + missing + "' could not be loaded from package '" + package + "'");
  return true;
}

// Makes the 280 cells from the codes read, with the pictures loaded (if any).
void Map::BuildTiles() {
  for (int index = 0; index < TOTAL_TILES; ++index) {
    const int code = mapaDB[static_cast<size_t>(index)];
    Tessarix_CTile* picture = code == kCodeWall ? muro.get() : code == kCodeBrick ? ladrillo.get() : suelo.get();
    tiles[static_cast<size_t>(index)] = std::make_unique<Tile>((index % MAP_COLUMNS) * TILE_WIDTH,
                                                               (index / MAP_COLUMNS) * TILE_HEIGHT, NameOf(code),
                                                               TypeOf(code), picture);
  }
}

// Draws every cell in index order.
void Map::Draw() {
  for (auto& tile : tiles)
    if (tile) tile->Draw();
}

// Turns a cell into floor (0), wall (1) or brick (2) for movement and looks; keeps its name.
void Map::ChangeTileType(int index, int code) {
  Tile* tile = GetTile(index);
  if (!tile) return;
  switch (code) {
    case kCodeFloor: tile->ChangeType(TILETYPE_FLOOR, suelo.get()); break;
    case kCodeWall: tile->ChangeType(TILETYPE_WALL, muro.get()); break;
    case kCodeBrick: tile->ChangeType(TILETYPE_WALL, ladrillo.get()); break;
    default: break;
  }
}

// The cell of that index; null outside the maze or before the cells are built.
Tile* Map::GetTile(int index) const {
  if (index < 0 || index >= TOTAL_TILES) return nullptr;
  return tiles[static_cast<size_t>(index)].get();
}

// The index of the cell holding pixel (x, y); -1 outside the maze.
int Map::IndexAt(int x, int y) {
  if (x < 0 || y < 0 || x >= LEVEL_WIDTH || y >= LEVEL_HEIGHT) return -1;
  return x / TILE_WIDTH + MAP_COLUMNS * (y / TILE_HEIGHT);
}
