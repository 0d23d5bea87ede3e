// 05_sprite_bench.cpp - the cost of drawing sprites against raw SDL blits.
//
// One "frame" is 1,000 draws of 32 x 54 colour-keyed images onto a 640 x 480 x 32 software
// screen (dummy video driver). Baselines in the same run:
//   BM_RawBlitStandalone  1,000 SDL_BlitSurface calls of standalone RLE-keyed 32 x 54 surfaces
//   BM_RawBlitFromSheet   the same cells blitted straight out of a 512 x 432 RLE-keyed sheet
// and the sprite runs:
//   BM_SpriteDraw         1,000 sprites (a master and its slaves) over every row of the sheet
//   BM_SpriteDrawRow/N    1,000 sprites all playing the animation of sheet row N
// Sprites run with AutoRestore off, the usual setting for a game that redraws every frame.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "tessarix.h"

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

void BM_RawBlitStandalone(benchmark::State& state) {
  StartEngine();
  std::vector<Surface> images;
  for (int i = 0; i < kColumns; ++i) {
    Surface image = MakeSurface(kFrameWidth, kFrameHeight);
    PaintCell(image.get(), 0, 0, i);
    SDL_SetColorKey(image.get(), SDL_SRCCOLORKEY | SDL_RLEACCEL, kKey);
    images.push_back(Surface(SDL_DisplayFormat(image.get())));
  }
  for (auto _ : state) {
    for (int i = 0; i < kDrawsPerFrame; ++i) {
      SDL_Rect place = PlaceOf(i);
      SDL_BlitSurface(images[i % kColumns].get(), nullptr, Tessarix.screen, &place);
    }
  }
  state.SetItemsProcessed(state.iterations() * kDrawsPerFrame);
}
BENCHMARK(BM_RawBlitStandalone)->Unit(benchmark::kMicrosecond);

void BM_RawBlitFromSheet(benchmark::State& state) {
  StartEngine();
  Surface sheet(SDL_DisplayFormat(MakeSheet().get()));
  const int row = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < kDrawsPerFrame; ++i) {
      SDL_Rect cell = {static_cast<Sint16>((i % kColumns) * kFrameWidth), static_cast<Sint16>(row * kFrameHeight),
                       kFrameWidth, kFrameHeight};
      SDL_Rect place = PlaceOf(i);
      SDL_BlitSurface(sheet.get(), &cell, Tessarix.screen, &place);
    }
  }
  state.SetItemsProcessed(state.iterations() * kDrawsPerFrame);
}
BENCHMARK(BM_RawBlitFromSheet)->Arg(0)->Arg(7)->Unit(benchmark::kMicrosecond);

// A master made from the sheet and slaves up to `count` sprites, placed and on their rows
// (row < 0: sprite i plays row i % 8).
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
    sprite->SelectAnim(SPRSTATE_NORMAL + (row < 0 ? i % kRows : row));
    sprite->SelectFrame(i % kColumns);
    const SDL_Rect place = PlaceOf(i);
    sprite->SetPosition(place.x, place.y);
    sprites.push_back(std::move(sprite));
  }
  return sprites;
}

void RunSpriteFrames(benchmark::State& state, int row) {
  StartEngine();
  auto sprites = MakeSprites(kDrawsPerFrame, row);
  for (auto _ : state)
    for (auto& sprite : sprites) sprite->Draw(nullptr);
  state.SetItemsProcessed(state.iterations() * kDrawsPerFrame);
  for (auto it = sprites.rbegin(); it != sprites.rend(); ++it) it->reset();  // slaves first
}

void BM_SpriteDraw(benchmark::State& state) { RunSpriteFrames(state, -1); }
BENCHMARK(BM_SpriteDraw)->Unit(benchmark::kMicrosecond);

void BM_SpriteDrawRow(benchmark::State& state) { RunSpriteFrames(state, static_cast<int>(state.range(0))); }
BENCHMARK(BM_SpriteDrawRow)->Arg(0)->Arg(7)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
