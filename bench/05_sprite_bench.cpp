// 05_sprite_bench.cpp - the cost of drawing sprites against raw SDL blits.
//
// One "frame" is 1,000 draws of 32 x 54 colour-keyed images onto a 640 x 480 x 32 software
// screen (dummy video driver). Baselines in the same run:
//   BM_RawBlitStandalone/N  1,000 SDL_BlitSurface calls of standalone RLE-keyed 32 x 54 surfaces
//   BM_RawBlitFromSheet/N   the cells of row N blitted straight out of a 512 x 432 RLE-keyed sheet
// and the sprite runs:
//   BM_SpriteDraw/N       1,000 sprites (a master and its slaves) playing the animation of
//                         sheet row N, or of every row in turn for N = -1
// Draw i shows the same cell at the same place in BM_RawBlitStandalone/N and BM_SpriteDraw/N
// (one standalone surface per cell of the sheet).
//   BM_SpriteAgainstRaw/N   the two frames above in turn, and "ratio", sprite cost / raw cost:
//                           the figure to read, the target is at most 1.10. Run one after the
//                           other, the two benchmarks meet different loads on a shared machine
//                           (the raw figure alone has moved by 30 % between runs here).
//   BM_HandedOutSheetAgainstRaw/N  the same with the sheet handed to the game (GetSurface), so
//                           that sprites draw from the sheet itself, against the cells blitted
//                           straight out of the display-format sheet.
// Sprites run with AutoRestore off, the usual setting for a game that redraws every frame.
// BM_SpriteDrawPaused and BM_ClockRead split the sprites' extra cost into the drawing path
// and the frame timer's clock read (made once per drawn frame, as in the engine's frame loop).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench_support.h"
#include "internal/clock.h"
#include "tessarix.h"

using tsx::bench::Median;

namespace {

constexpr int kFrameWidth = 32, kFrameHeight = 54;
constexpr int kColumns = 16, kRows = 8;  // a 512 x 432 sheet
constexpr int kDrawsPerFrame = 1000;
constexpr int kScreenWidth = 640, kScreenHeight = 480;
constexpr Uint32 kKey = 0xFF00FF;

struct SurfaceFree {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// Starts the engine once with a dummy 640 x 480 x 32 software screen.
void StartEngine() {
  static bool started = false;
  if (started) return;
  started = true;
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  Tessarix.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO);
  Tessarix.Config.VideoBPP = 32;
  Tessarix.Config.VideoWidth = kScreenWidth;
  Tessarix.Config.VideoHeight = kScreenHeight;
  Tessarix.SetVideoMode();
}

// Paints a cell like a game character: key-coloured ground, a body, a few details.
void PaintCell(SDL_Surface* surface, int left, int top, int seed) {
  SDL_Rect cell = {static_cast<Sint16>(left), static_cast<Sint16>(top), kFrameWidth, kFrameHeight};
  SDL_FillRect(surface, &cell, kKey);
  SDL_Rect body = {static_cast<Sint16>(left + 6), static_cast<Sint16>(top + 4), kFrameWidth - 12, kFrameHeight - 8};
  SDL_FillRect(surface, &body, 0x204080 + seed * 0x030507);
  for (int line = 0; line < 6; ++line) {
    SDL_Rect detail = {static_cast<Sint16>(left + 2 + (seed + line) % 8), static_cast<Sint16>(top + 8 + line * 7),
                       static_cast<Uint16>(8 + line * 2), 3};
    SDL_FillRect(surface, &detail, 0xE0C040 - line * 0x101010);
  }
}

Surface MakeSurface(int width, int height) {
  return Surface(SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, 0xFF0000, 0xFF00, 0xFF, 0));
}

// The 512 x 432 sheet, every cell painted, keyed with RLE acceleration.
Surface MakeSheet() {
  Surface sheet = MakeSurface(kColumns * kFrameWidth, kRows * kFrameHeight);
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column)
      PaintCell(sheet.get(), column * kFrameWidth, row * kFrameHeight, row * kColumns + column);
  SDL_SetColorKey(sheet.get(), SDL_SRCCOLORKEY | SDL_RLEACCEL, kKey);
  return sheet;
}

// Where draw i of a frame lands: spread over the screen, partly overlapping.
SDL_Rect PlaceOf(int index) {
  const int x = (index * 37) % (kScreenWidth - kFrameWidth);
  const int y = (index * 53) % (kScreenHeight - kFrameHeight);
  return {static_cast<Sint16>(x), static_cast<Sint16>(y), kFrameWidth, kFrameHeight};
}

// The cell that draw i shows: column i % 16 of row `row`, or of row i % 8 when row < 0.
int RowOf(int index, int row) { return row < 0 ? index % kRows : row; }
int ColumnOf(int index) { return index % kColumns; }

// One standalone RLE-keyed surface per cell of the sheet, row by row.
std::vector<Surface> MakeStandaloneCells() {
  std::vector<Surface> cells;
  for (int cell = 0; cell < kRows * kColumns; ++cell) {
    Surface image = MakeSurface(kFrameWidth, kFrameHeight);
    PaintCell(image.get(), 0, 0, cell);
    SDL_SetColorKey(image.get(), SDL_SRCCOLORKEY | SDL_RLEACCEL, kKey);
    cells.push_back(Surface(SDL_DisplayFormat(image.get())));
  }
  return cells;
}

// One frame of raw blits: draw i shows the cell that sprite i shows, where sprite i stands.
void BlitStandaloneFrame(const std::vector<Surface>& cells, int row) {
  for (int i = 0; i < kDrawsPerFrame; ++i) {
    SDL_Rect place = PlaceOf(i);
    SDL_BlitSurface(cells[RowOf(i, row) * kColumns + ColumnOf(i)].get(), nullptr, Tessarix.screen, &place);
  }
}

void BM_RawBlitStandalone(benchmark::State& state) {
  StartEngine();
  const int row = static_cast<int>(state.range(0));
  const std::vector<Surface> cells = MakeStandaloneCells();
  for (auto _ : state) BlitStandaloneFrame(cells, row);
  state.SetItemsProcessed(state.iterations() * kDrawsPerFrame);
}
BENCHMARK(BM_RawBlitStandalone)->Arg(-1)->Arg(0)->Arg(7)->Unit(benchmark::kMicrosecond);

// One frame of raw blits out of the sheet: draw i shows the cell that sprite i shows.
void BlitSheetFrame(SDL_Surface* sheet, int row) {
  for (int i = 0; i < kDrawsPerFrame; ++i) {
    SDL_Rect cell = {static_cast<Sint16>(ColumnOf(i) * kFrameWidth), static_cast<Sint16>(RowOf(i, row) * kFrameHeight),
                     kFrameWidth, kFrameHeight};
    SDL_Rect place = PlaceOf(i);
    SDL_BlitSurface(sheet, &cell, Tessarix.screen, &place);
  }
}

void BM_RawBlitFromSheet(benchmark::State& state) {
  StartEngine();
  Surface sheet(SDL_DisplayFormat(MakeSheet().get()));
  const int row = static_cast<int>(state.range(0));
  for (auto _ : state) BlitSheetFrame(sheet.get(), row);
  state.SetItemsProcessed(state.iterations() * kDrawsPerFrame);
}
BENCHMARK(BM_RawBlitFromSheet)->Arg(0)->Arg(7)->Unit(benchmark::kMicrosecond);

// A master made from the sheet and slaves up to `count` sprites, placed and on their rows
// (row < 0: sprite i plays row i % 8), each showing the cell draw i shows.
std::vector<std::unique_ptr<Tessarix_CSprite>> MakeSprites(int count, int row) {
  Surface sheet = MakeSheet();
  std::vector<std::unique_ptr<Tessarix_CSprite>> sprites;
  for (int i = 0; i < count; ++i) {
    auto sprite = std::make_unique<Tessarix_CSprite>();
    if (i == 0)
      sprite->Create(sheet.get(), "walker", kFrameWidth, kFrameHeight);
    else
      sprite->Clone(sprites.front().get());
    sprite->AutoRestore(0);
    sprite->SelectAnim(SPRSTATE_NORMAL + RowOf(i, row));
    sprite->SelectFrame(ColumnOf(i));
    const SDL_Rect place = PlaceOf(i);
    sprite->SetPosition(place.x, place.y);
    sprites.push_back(std::move(sprite));
  }
  return sprites;
}

void RunSpriteFrames(benchmark::State& state, int row, bool paused) {
  StartEngine();
  auto sprites = MakeSprites(kDrawsPerFrame, row);
  if (paused)
    for (auto& sprite : sprites) sprite->Pause();
  for (auto _ : state) {
    const tsx::clock::FrameScope frame;  // as the engine holds one while the game draws a frame
    for (auto& sprite : sprites) sprite->Draw(nullptr);
  }
  state.SetItemsProcessed(state.iterations() * kDrawsPerFrame);
  for (auto it = sprites.rbegin(); it != sprites.rend(); ++it) it->reset();  // slaves first
}

void BM_SpriteDraw(benchmark::State& state) { RunSpriteFrames(state, static_cast<int>(state.range(0)), false); }
BENCHMARK(BM_SpriteDraw)->Arg(-1)->Arg(0)->Arg(7)->Unit(benchmark::kMicrosecond);

// Paused sprites skip the frame timer's clock read: the cost of the drawing path alone.
void BM_SpriteDrawPaused(benchmark::State& state) { RunSpriteFrames(state, static_cast<int>(state.range(0)), true); }
BENCHMARK(BM_SpriteDrawPaused)->Arg(-1)->Unit(benchmark::kMicrosecond);

// Sprites and their raw baseline frame by frame in turn, in alternating order, so that both
// meet the same load on a shared machine. Counters: the median frame of each, in
// microseconds, and "ratio", sprite median / raw median (medians leave out the frames that
// the system interrupted). `drawRawFrame` draws the baseline of sheet row `row`.
template <typename RawFrame>
void RunSpritesAgainstRaw(benchmark::State& state, std::vector<std::unique_ptr<Tessarix_CSprite>>& sprites,
                          RawFrame drawRawFrame) {
  using Clock = std::chrono::steady_clock;
  using Micro = std::chrono::duration<double, std::micro>;
  std::vector<double> rawFrames, spriteFrames;
  auto drawRaw = [&] {
    const auto start = Clock::now();
    drawRawFrame();
    rawFrames.push_back(Micro(Clock::now() - start).count());
  };
  auto drawSprites = [&] {
    const auto start = Clock::now();
    {
      const tsx::clock::FrameScope frame;
      for (auto& sprite : sprites) sprite->Draw(nullptr);
    }
    spriteFrames.push_back(Micro(Clock::now() - start).count());
  };
  bool rawFirst = true;
  for (auto _ : state) {
    if (rawFirst) {
      drawRaw();
      drawSprites();
    } else {
      drawSprites();
      drawRaw();
    }
    rawFirst = !rawFirst;
  }
  const double raw = Median(rawFrames), sprite = Median(spriteFrames);
  state.counters["raw_us"] = raw;
  state.counters["sprite_us"] = sprite;
  state.counters["ratio"] = sprite / raw;
  for (auto it = sprites.rbegin(); it != sprites.rend(); ++it) it->reset();
}

void BM_SpriteAgainstRaw(benchmark::State& state) {
  StartEngine();
  const int row = static_cast<int>(state.range(0));
  std::vector<Surface> cells = MakeStandaloneCells();
  auto sprites = MakeSprites(kDrawsPerFrame, row);
  RunSpritesAgainstRaw(state, sprites, [&] { BlitStandaloneFrame(cells, row); });
}
BENCHMARK(BM_SpriteAgainstRaw)->Arg(-1)->Arg(0)->Arg(7)->Unit(benchmark::kMicrosecond);

void BM_HandedOutSheetAgainstRaw(benchmark::State& state) {
  StartEngine();
  const int row = static_cast<int>(state.range(0));
  Surface sheet(SDL_DisplayFormat(MakeSheet().get()));
  auto sprites = MakeSprites(kDrawsPerFrame, row);
  sprites.front()->GetSurface();
  RunSpritesAgainstRaw(state, sprites, [&] { BlitSheetFrame(sheet.get(), row); });
}
BENCHMARK(BM_HandedOutSheetAgainstRaw)->Arg(-1)->Arg(0)->Arg(7)->Unit(benchmark::kMicrosecond);

// One read of the library's clock, which every drawn frame makes once.
void BM_ClockRead(benchmark::State& state) {
  StartEngine();
  for (auto _ : state) benchmark::DoNotOptimize(SDL_GetTicks());
}
BENCHMARK(BM_ClockRead);

}  // namespace

BENCHMARK_MAIN();
