// 10_game_support.h - a maze, bombs and players without pictures on a clock the test drives,
// for the suites of mazeblast's rules.

#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bomb_manager.h"
#include "map.h"
#include "player.h"
#include "tsx_test.h"

namespace mazeblast::test {

// Rows of 20 cell characters; each row becomes a level line with ", " separators.
inline std::string LevelText(const std::vector<std::string>& rows, const char* separator = ", ") {
  std::string text = "test level\n";
  for (const std::string& row : rows) {
    for (size_t column = 0; column < row.size(); ++column) {
      text += row[column];
      if (column + 1 < row.size()) text += separator;
    }
    text += "\n";
  }
  return text;
}

// A maze of open floor inside a solid ring, with walls ('1') and bricks ('2') where marked.
inline std::vector<std::string> OpenMaze() {
  std::vector<std::string> rows(MAP_ROWS, "1" + std::string(MAP_COLUMNS - 2, '0') + "1");
  rows.front() = rows.back() = std::string(MAP_COLUMNS, '1');
  return rows;
}

// The index of the cell at column c, row r.
constexpr int Cell(int column, int row) { return row * MAP_COLUMNS + column; }

// A key press or release event.
inline SDL_Event Key(SDLKey key, bool press) {
  SDL_Event event{};
  event.type = press ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = press ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.sym = key;
  return event;
}

// An engine on a manual clock with a maze built from rows, a bomb manager and two players.
class GameRules : public tsx::test::EngineTest {
 protected:
  bool WantsScreen() const override { return false; }

  void SetUp() override {
    EngineTest::SetUp();
    ITimeSystem->SetRate(0, LOGIC_RATE);
    UseMaze(OpenMaze());
  }

  void TearDown() override {
    players.clear();
    bombs.reset();
    map.reset();
    EngineTest::TearDown();
  }

  // Replaces the maze (and the bombs and players) with one built from these rows.
  void UseMaze(const std::vector<std::string>& rows) {
    players.clear();
    bombs = std::make_unique<BombManager>();
    map = std::make_unique<Map>();
    std::istringstream level(LevelText(rows));
    ASSERT_TRUE(map->ParseLevel(level, "test")) << map->GetError();
    map->BuildTiles();
    players.push_back(std::make_unique<Player>(nullptr, "", 0));
    players.push_back(std::make_unique<Player>(nullptr, "", 1));
  }

  // Runs one logic frame 50 ms after the last: players act and move, then the bombs.
  void Frame() {
    clock_.Advance(1000 / LOGIC_RATE);
    for (auto& player : players) {
      player->HandleEvent(bombs.get(), map.get());
      player->Move(map.get());
    }
    bombs->Update(map.get());
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }

  // Presses and releases a key for player `index` (a bomb or come-back key acts on release).
  void Tap(int index, SDLKey key) {
    players[size_t(index)]->HandleInput(Key(key, true));
    players[size_t(index)]->HandleInput(Key(key, false));
  }

  // Drops a bomb of player `index` where it stands, in the next logic frame.
  void DropBomb(int index) {
    Tap(index, index == 0 ? SDLK_RSHIFT : SDLK_LSHIFT);
    Frame();
  }

  const Tile& TileAt(int column, int row) const { return *map->GetTile(Cell(column, row)); }

  std::unique_ptr<Map> map;
  std::unique_ptr<BombManager> bombs;
  std::vector<std::unique_ptr<Player>> players;
};

}  // namespace mazeblast::test
