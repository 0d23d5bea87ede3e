// mazeblast's drawn frame (maze, bombs, players, panel, flip) under the dummy video driver,
// against a bare loop of the same SDL_BlitSurface calls. Target: the game's frame costs at
// most 1.2 times the bare loop.
//   BM_GameFrame, BM_BareBlits   each on its own; both report frames per second.
//   BM_PlayersAgainstRaw         in turn, both players' sprites drawn as the game draws them, a
//                                sprite of their sheet drawn straight from the sheet (handed out
//                                with GetSurface, the slow path) and the same cells blitted by
//                                hand: "ratio" players / hand blits (the players draw from the
//                                kit's cached cells, about 1.05 or less), "direct_ratio" the slow
//                                path / hand blits.
//   BM_PlayingFrameAgainstBare   in turn, a batch of bare frames (music and sounds paused)
//                                and a batch of the game's frames, drawn as the program draws
//                                them (profiled sections included), while the music loop and
//                                the sound effects play through ISoundFX (SDL's dummy audio
//                                driver runs the mixer) and a network game is under way: a
//                                second mazeblast joins over 127.0.0.1 and both sides run the
//                                game's lockstep at 20 logic frames per second of real time,
//                                one sound effect each logic frame. Medians over turns of the
//                                µs per frame, "ratio" = the median of playing / bare (target
//                                at most 1.2). "exchange_ms_median" and "exchange_ms_max" are
//                                the time a logic frame waits for the other side's keys, in
//                                ms, and "held_frames" the logic frames that waited longer
//                                than a logic frame (50 ms): none means the game plays with
//                                the lockstep's input delay ("input_delay" logic frames) and
//                                never more.
// The machine is shared and noisy: read the ratios and medians, not single figures.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "audio.h"
#include "bench_support.h"
#include "bomb_manager.h"
#include "game_picture.h"
#include "interface.h"
#include "map.h"
#include "netplay.h"
#include "player.h"
#include "screen_effects.h"

using tsx::bench::Median;

namespace {

using Clock = std::chrono::steady_clock;
using Micro = std::chrono::duration<double, std::micro>;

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
  setenv("SDL_AUDIODRIVER", "dummy", 0);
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
void DrawGameFrame(Game& game) {
  game.map->Draw();
  game.bombs->Draw();
  game.players[0]->Draw();
  game.players[1]->Draw();
  game.panel->Draw();
  SDL_Flip(Tessarix.screen);
}

// The surfaces and places of the game's picture, for drawing it with bare blits.
struct BarePicture {
  struct Piece {
    int x, y, tile;
  };
  std::vector<SDL_Surface*> cells;
  std::vector<Piece> pieces;  // the exploding bomb's flames
  SDL_Surface* flames;
  SDL_Surface* bomb;
  SDL_Surface* player;
  SDL_Surface* font;
  int glyphs;
};

// The game's picture taken apart into its surfaces and places.
BarePicture TakeApart(Game& game) {
  BarePicture bare;
  for (int index = 0; index < TOTAL_TILES; ++index)
    bare.cells.push_back(game.map->GetTile(index)->GetPicture()->GetSurface());
  const Bomb& exploding = *game.bombs->GetBomb(12);
  for (int direction = 0; direction < kBombDirections; ++direction)
    for (int k = 0; k < kFlameEntries; ++k)
      if (const auto& flame = exploding.Entry(direction, k); flame.posX != 0)
        bare.pieces.push_back({flame.posX, flame.posY, flame.tile});
  bare.flames = game.flames->GetSurface();
  bare.bomb = game.bomb->GetSurface();
  bare.player = game.player->GetSurface();
  bare.font = game.font->GetSurface();
  bare.glyphs = int(std::string("Player1Bombas:3Fuego:2Player2Bombas:3Fuego:2").size());
  return bare;
}

// The same blits by hand: each cell's picture, the ticking bomb, the exploding bomb's flame
// pieces and breaking brick, two players, the panel's fill and glyphs, the flip.
void DrawBareFrame(const BarePicture& bare) {
  SDL_Surface* screen = Tessarix.screen;
  SDL_Rect panel = {0, 448, 640, 32};
  for (int cell = 0; cell < TOTAL_TILES; ++cell)
    Blit(bare.cells[size_t(cell)], 0, 0, 32, 32, cell % 20 * 32, cell / 20 * 32);
  Blit(bare.bomb, 0, 0, 32, 32, 96, 32);
  for (const BarePicture::Piece& piece : bare.pieces)
    Blit(bare.flames, (piece.tile - 1) * 32, 0, 32, 32, piece.x, piece.y);
  Blit(bare.bomb, 32, 0, 32, 32, 512, 96);  // stands in for the breaking brick
  Blit(bare.player, 0, 0, 32, 54, 32, 3);
  Blit(bare.player, 0, 0, 32, 54, 576, 3);
  SDL_FillRect(screen, &panel, 0);
  for (int glyph = 0; glyph < bare.glyphs; ++glyph)
    Blit(bare.font, glyph * 6, 1, 6, bare.font->h - 1, glyph * 7, 450);
  SDL_Flip(screen);
}

void BM_GameFrame(benchmark::State& state) {
  Game& game = TheGame();
  if (!game.ready) return state.SkipWithError("could not start the game (is the data built?)");
  for (auto _ : state) DrawGameFrame(game);
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMicrosecond);

void BM_BareBlits(benchmark::State& state) {
  Game& game = TheGame();
  if (!game.ready) return state.SkipWithError("could not start the game (is the data built?)");
  const BarePicture bare = TakeApart(game);
  for (auto _ : state) DrawBareFrame(bare);
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareBlits)->Unit(benchmark::kMicrosecond);

// Both players drawn as the game draws them against the same cells blitted by hand, and
// against a sprite of the same sheet drawn straight from it (the sheet handed out with
// GetSurface, as the players were before), in turns of batches; medians.
void BM_PlayersAgainstRaw(benchmark::State& state) {
  constexpr int kDraws = 2000;
  Game& game = TheGame();
  if (!game.ready) return state.SkipWithError("could not start the game (is the data built?)");
  SDL_Surface* sheet = game.player->GetSurface();
  game.player->AutoRestore(0);
  std::vector<double> playerTimes, directTimes, rawTimes, ratios, directRatios;
  const auto timeDraws = [](auto draw) {
    const auto start = Clock::now();
    for (int i = 0; i < kDraws; ++i) draw();
    return Micro(Clock::now() - start).count();
  };
  for (auto _ : state) {
    const double players = timeDraws([&] {
      game.players[0]->Draw();
      game.players[1]->Draw();
    });
    const double direct = timeDraws([&] {
      game.player->SetPosition(32, 3);
      game.player->Draw(nullptr);
      game.player->SetPosition(576, 3);
      game.player->Draw(nullptr);
    });
    const double raw = timeDraws([&] {
      Blit(sheet, 0, 0, PLAYER_WIDTH, PLAYER_HEIGHT, 32, 3);
      Blit(sheet, 0, 0, PLAYER_WIDTH, PLAYER_HEIGHT, 576, 3);
    });
    playerTimes.push_back(players);
    directTimes.push_back(direct);
    rawTimes.push_back(raw);
    ratios.push_back(players / raw);
    directRatios.push_back(direct / raw);
  }
  state.counters["players_us"] = Median(playerTimes);
  state.counters["direct_us"] = Median(directTimes);
  state.counters["raw_us"] = Median(rawTimes);
  state.counters["ratio"] = Median(ratios);
  state.counters["direct_ratio"] = Median(directRatios);
}
BENCHMARK(BM_PlayersAgainstRaw)->Iterations(30)->Unit(benchmark::kMillisecond);

// ---- A frame while the game sounds and plays over the network ------------

constexpr int kNetworkPort = 41797;
constexpr int kFramesPerBatch = 200;
constexpr int kTurns = 60;
constexpr Uint32 kLogicMilliseconds = 1000 / LOGIC_RATE;

// The other player: mazeblast joining the game on 127.0.0.1, in a process of its own, a
// second after it starts (time for the game to be served); killed when the benchmark ends.
class JoiningGame {
 public:
  explicit JoiningGame(int port) {
    const std::string address = "127.0.0.1:" + std::to_string(port);
    pid = fork();
    if (pid != 0) return;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    sleep(1);
    execl(MAZEBLAST_PROGRAM, "mazeblast", "--join", address.c_str(), "--name", "bench", static_cast<char*>(nullptr));
    _exit(127);
  }
  ~JoiningGame() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  JoiningGame(const JoiningGame&) = delete;
  JoiningGame& operator=(const JoiningGame&) = delete;

 private:
  pid_t pid = -1;
};

// Player 1's side of a network game with sound: the logic frames fall due at 20 a second of
// real time; each exchanges the keys with the other side, runs the players and plays a sound.
class PlayingGame {
 public:
  explicit PlayingGame(Game& game) : game(game) {}

  // Opens the sound, starts the music and serves the game until the other side is in.
  bool Start(std::string* error) {
    audio.Open(kPackageFile);
    if (!audio.Audible()) {
      *error = "no audio device opened (is SDL_AUDIODRIVER=dummy allowed?)";
      return false;
    }
    audio.StartMusic();
    if (!net.Host(kNetworkPort, "host", 0, error)) return false;
    due = SDL_GetTicks();
    return true;
  }

  // Draws one frame, after the logic frame that fell due, if any; false with a message when
  // the other side was lost.
  bool Frame(std::string* error) {
    if (SDL_GetTicks() >= due && !LogicFrame(error)) return false;
    DrawGamePicture({game.map.get(), game.bombs.get(), {game.players[0].get(), game.players[1].get()},
                     game.panel.get(), &ashes});
    SDL_Flip(Tessarix.screen);
    return true;
  }

  // Pauses or resumes the music and the sounds (for the bare frames).
  void Pause(bool paused) {
    if (paused) {
      ISoundFX->MusicPause();
      ISoundFX->ChannelPause(-1);
    } else {
      ISoundFX->MusicResume();
      ISoundFX->ChannelResume(-1);
    }
  }

  std::vector<double> exchangeMilliseconds;
  int InputDelay() const { return net.InputDelay(); }

 private:
  // Exchanges the keys of the next logic frame and runs it; the bombs stay as they are, so
  // that the picture stays the one the bare frames blit.
  bool LogicFrame(std::string* error) {
    const auto start = Clock::now();
    FrameInput both;
    if (!net.Exchange(frame, FrameInput(), &both, error)) return false;
    exchangeMilliseconds.push_back(Micro(Clock::now() - start).count() / 1000);
    for (auto& player : game.players) {
      player->HandleEvent(game.bombs.get(), game.map.get());
      player->Move(game.map.get());
    }
    audio.Play(static_cast<SoundCue>(frame % kSoundCues));
    ++frame;
    due += kLogicMilliseconds;
    return true;
  }

  Game& game;
  Ashes ashes;
  GameAudio audio;
  NetPlay net;
  int frame = 0;
  Uint32 due = 0;
};

// Microseconds per frame of a batch drawn by `draw`; negative when a frame failed.
template <typename Draw>
double TimeBatch(Draw draw) {
  const auto start = Clock::now();
  for (int i = 0; i < kFramesPerBatch; ++i)
    if (!draw()) return -1;
  return Micro(Clock::now() - start).count() / kFramesPerBatch;
}

void BM_PlayingFrameAgainstBare(benchmark::State& state) {
  Game& game = TheGame();
  if (!game.ready) return state.SkipWithError("could not start the game (is the data built?)");
  const BarePicture bare = TakeApart(game);
  JoiningGame other(kNetworkPort);
  PlayingGame playing(game);
  std::string error;
  if (!playing.Start(&error)) return state.SkipWithError(error.c_str());
  std::vector<double> bareTimes, playingTimes, ratios;
  for (auto _ : state) {
    playing.Pause(true);
    const double bareTime = TimeBatch([&] {
      DrawBareFrame(bare);
      return true;
    });
    playing.Pause(false);
    const double playingTime = TimeBatch([&] { return playing.Frame(&error); });
    if (playingTime < 0) return state.SkipWithError(error.c_str());
    bareTimes.push_back(bareTime);
    playingTimes.push_back(playingTime);
    ratios.push_back(playingTime / bareTime);
  }
  const std::vector<double>& waits = playing.exchangeMilliseconds;
  state.counters["bare_us"] = Median(bareTimes);
  state.counters["playing_us"] = Median(playingTimes);
  state.counters["ratio"] = Median(ratios);
  state.counters["logic_frames"] = double(waits.size());
  state.counters["exchange_ms_median"] = Median(waits);
  state.counters["exchange_ms_max"] = waits.empty() ? 0 : *std::max_element(waits.begin(), waits.end());
  state.counters["held_frames"] =
      double(std::count_if(waits.begin(), waits.end(), [](double ms) { return ms > kLogicMilliseconds; }));
  state.counters["input_delay"] = playing.InputDelay();
}
BENCHMARK(BM_PlayingFrameAgainstBare)->Iterations(kTurns)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
