// mazeblast's drawn frame (maze, bombs, players, panel, flip) under the dummy video driver,
// against a bare loop of the same SDL_BlitSurface calls. Target: the game's frame costs at
// most 1.2 times the bare loop. Both report frames per second.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bomb_manager.h"
#include "interface.h"
#include "map.h"
#include "player.h"

namespace {

// The game set up once: engine, screen, maze, two players, a ticking and an exploding bomb.
struct Game {
  std::unique_ptr<Map> map;
  std::unique_ptr<BombManager> bombs;
  std::unique_ptr<Player> players[2];
  std::unique_ptr<Tessarix_CFont> font;
  std::unique_ptr<Interface> panel;
  // The pictures of the bare loop, loaded from the same package.
  std::unique_ptr<Tessarix_CTile> floor, flames;
  std::unique_ptr<Tessarix_CSprite> bomb, player;
  bool ready = false;
};

// The game, started on first use; `ready` tells whether that worked.
Game& TheGame() {
  static Game game;
  if (game.ready) return game;
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (chdir(MAZEBLAST_DATA_DIR) != 0) return game;
  ILogSystem.Init("frame_bench.log", 2, 0, "frame bench", nullptr, nullptr, nullptr);
  Tessarix.Config.VideoBPP = 32;
  if (Tessarix.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) != 1 || Tessarix.SetVideoMode() != 1) return game;
  ITimeSystem->Init(0);
  ITimeSystem->SetRate(0, 20);
  game.map = std::make_unique<Map>();
  if (!game.map->Load(kPackageFile, kLevelFile)) return game;
  game.bombs = std::make_unique<BombManager>();
  for (int i = 0; i < 2; ++i) game.players[i] = std::make_unique<Player>(kPackageFile, "jugador 12", i);
  game.font = std::make_unique<Tessarix_CFont>();
  game.font->Load(kPackageFile, "InfoFont");
  game.panel = std::make_unique<Interface>(game.font.get());
  game.panel->LoadPlayer(game.players[0].get());
  game.panel->LoadPlayer(game.players[1].get());
  game.bombs->PutBomb(0, std::make_unique<Bomb>(3 * 32, 32, 2, 23));
  game.bombs->PutBomb(12, std::make_unique<Bomb>(16 * 32, 32, 2, 36));
  game.bombs->ExplodeBomb(game.map.get(), 12);
  game.floor = std::make_unique<Tessarix_CTile>();
  game.floor->Load(kPackageFile, "suelo", "TILE");
  game.flames = std::make_unique<Tessarix_CTile>();
  game.flames->Load(kPackageFile, "fuego2", "TILE");
  game.bomb = std::make_unique<Tessarix_CSprite>();
  game.bomb->Load(kPackageFile, "bomba", "SPR");
  game.player = std::make_unique<Tessarix_CSprite>();
  game.player->Load(kPackageFile, "jugador 12", "SPR");
  game.ready = true;
  return game;
}

// Blits a w x h area of a surface to (x, y) on the screen.
void Blit(SDL_Surface* source, int sx, int sy, int w, int h, int x, int y) {
  SDL_Rect from = {Sint16(sx), Sint16(sy), Uint16(w), Uint16(h)};
  SDL_Rect to = {Sint16(x), Sint16(y), Uint16(w), Uint16(h)};
  SDL_BlitSurface(source, &from, Tessarix.screen, &to);
}

// The game's own drawing of one frame, as RenderInGame does it, and the flip.
void BM_GameFrame(benchmark::State& state) {
  Game& game = TheGame();
  if (!game.ready) return state.SkipWithError("could not start the game (is the data built?)");
  for (auto _ : state) {
    game.map->Draw();
    game.bombs->Draw();
    game.players[0]->Draw();
    game.players[1]->Draw();
    game.panel->Draw();
    SDL_Flip(Tessarix.screen);
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond);

// The same blits by hand: each cell's picture, the ticking bomb, the exploding bomb's flame
// pieces and breaking brick, two players, the panel's fill and glyphs, the flip.
void BM_BareBlits(benchmark::State& state) {
  Game& game = TheGame();
  if (!game.ready) return state.SkipWithError("could not start the game (is the data built?)");
  SDL_Surface* screen = Tessarix.screen;
  std::vector<SDL_Surface*> cells;
  for (int index = 0; index < TOTAL_TILES; ++index)
    cells.push_back(game.map->GetTile(index)->GetPicture()->GetSurface());
  struct Piece {
    int x, y, tile;
  };
  std::vector<Piece> pieces;
  const Bomb& exploding = *game.bombs->GetBomb(12);
  for (int direction = 0; direction < kBombDirections; ++direction)
    for (int k = 0; k < kFlameEntries; ++k)
      if (const auto& flame = exploding.Entry(direction, k); flame.posX != 0)
        pieces.push_back({flame.posX, flame.posY, flame.tile});
  SDL_Surface* flames = game.flames->GetSurface();
  SDL_Surface* bomb = game.bomb->GetSurface();
  SDL_Surface* player = game.player->GetSurface();
  SDL_Surface* font = game.font->GetSurface();
  const int glyphs = int(std::string("Player1Bombas:3Fuego:2Player2Bombas:3Fuego:2").size());
  SDL_Rect panel = {0, 448, 640, 32};
  for (auto _ : state) {
    for (int cell = 0; cell < TOTAL_TILES; ++cell) Blit(cells[size_t(cell)], 0, 0, 32, 32, cell % 20 * 32, cell / 20 * 32);
    Blit(bomb, 0, 0, 32, 32, 96, 32);
    for (const Piece& piece : pieces) Blit(flames, (piece.tile - 1) * 32, 0, 32, 32, piece.x, piece.y);
    Blit(bomb, 32, 0, 32, 32, 512, 96);  // stands in for the breaking brick
    Blit(player, 0, 0, 32, 54, 32, 3);
    Blit(player, 0, 0, 32, 54, 576, 3);
    SDL_FillRect(screen, &panel, 0);
    for (int glyph = 0; glyph < glyphs; ++glyph) Blit(font, glyph * 6, 1, 6, font->h - 1, glyph * 7, 450);
    SDL_Flip(screen);
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareBlits)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
