// map.h - the maze: 20 x 14 cells read from a level file, their pictures, drawing and changes.
//
// Depends on: tile.h, tessarix.h (Tessarix_CTile), main.h.
// Build settings: none.

#pragma once

#include <array>
#include <istream>
#include <memory>
#include <string>

#include <tessarix.h>

#include "main.h"
#include "tile.h"

// The maze. Cells are addressed by index = row * 20 + column, row 0 at the top.
class Map {
 public:
  Map();
  ~Map();
  Map(const Map&) = delete;
  Map& operator=(const Map&) = delete;

  // Reads the level file, loads the three pictures from the package and builds the cells.
  // False (with GetError telling why) when the file or a picture is missing or malformed.
  bool Load(const char* package, const char* levelFile);

  // The steps of Load, for callers that want the rules without the pictures.
  bool ReadLevel(const char* levelFile);
  bool ParseLevel(std::istream& level, const std::string& levelName);
  bool LoadPictures(const char* package);
  void BuildTiles();

  void Draw();
  void ChangeTileType(int index, int code);

  // The cell of that index; null outside the maze.
  Tile* GetTile(int index) const;
  // The index of the cell holding pixel (x, y); -1 outside the maze.
  static int IndexAt(int x, int y);
  // The cell codes read from the level file (0 floor, 1 wall, 2 brick).
  const std::array<int, TOTAL_TILES>& GetCodes() const { return mapaDB; }
  const std::string& GetError() const { return error; }

 private:
  bool Fail(const std::string& message);
  bool ParseRow(const std::string& line, int row, const std::string& where);

  std::unique_ptr<Tessarix_CTile> suelo, muro, ladrillo;
  std::array<std::unique_ptr<Tile>, TOTAL_TILES> tiles;
  std::array<int, TOTAL_TILES> mapaDB{};
  std::string error;
};
