// 05_primitives_bench.cpp - pixel collision against a plain pointer loop over the same
// pixels, and single-pixel read and write throughput.

#include <benchmark/benchmark.h>

#include "tessarix.h"

namespace {

constexpr int kSide = 64;
constexpr Uint32 kSolid = 0x00FFFFFF;

// A 64x64 32-bit image that is solid on every other column, starting at `firstColumn`.
SDL_Surface* MakeStripes(int firstColumn) {
  SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, kSide, kSide, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  SDL_FillRect(s, nullptr, 0);
  for (int x = firstColumn; x < kSide; x += 2) {
    SDL_Rect column = {static_cast<Sint16>(x), 0, 1, kSide};
    SDL_FillRect(s, &column, kSolid);
  }
  return s;
}

struct StripedPair {
  StripedPair() : even(MakeStripes(0)), odd(MakeStripes(1)) {}
  ~StripedPair() {
    SDL_FreeSurface(even);
    SDL_FreeSurface(odd);
  }
  SDL_Surface* even;
  SDL_Surface* odd;
};

// Two fully overlapping images with no solid pixel in common: every pixel is visited.
void PixelCollisionNoHit(benchmark::State& state) {
  StripedPair images;
  Tessarix_IPrimitives primitives;
  SDL_Rect place = {0, 0, kSide, kSide};
  for (auto _ : state) benchmark::DoNotOptimize(primitives.PixelCollision(images.even, &place, images.odd, &place));
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(PixelCollisionNoHit);

// The same test written as a plain loop over the two pixel buffers.
void PlainLoopNoHit(benchmark::State& state) {
  StripedPair images;
  for (auto _ : state) {
    const Uint32 key1 = images.even->format->colorkey, key2 = images.odd->format->colorkey;
    bool hit = false;
    for (int y = 0; y < kSide && !hit; ++y) {
      const Uint32* row1 = reinterpret_cast<const Uint32*>(static_cast<Uint8*>(images.even->pixels) + y * images.even->pitch);
      const Uint32* row2 = reinterpret_cast<const Uint32*>(static_cast<Uint8*>(images.odd->pixels) + y * images.odd->pitch);
      for (int x = 0; x < kSide; ++x)
        if (row1[x] != key1 && row2[x] != key2) {
          hit = true;
          break;
        }
    }
    benchmark::DoNotOptimize(hit);
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(PlainLoopNoHit);

// Reads every pixel of a 64x64 surface of that depth with the caller holding the lock.
void GetPixelThroughput(benchmark::State& state) {
  const int bits = static_cast<int>(state.range(0));
  SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, kSide, kSide, bits, 0, 0, 0, 0);
  Tessarix_IPrimitives primitives;
  for (auto _ : state) {
    unsigned int sum = 0;
    for (short y = 0; y < kSide; ++y)
      for (short x = 0; x < kSide; ++x) sum += primitives.GetPixel(s, x, y, 0);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
  SDL_FreeSurface(s);
}
BENCHMARK(GetPixelThroughput)->Arg(8)->Arg(16)->Arg(24)->Arg(32);

// Writes every pixel of a 64x64 surface of that depth with the caller holding the lock.
void PutPixelThroughput(benchmark::State& state) {
  const int bits = static_cast<int>(state.range(0));
  SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, kSide, kSide, bits, 0, 0, 0, 0);
  Tessarix_IPrimitives primitives;
  unsigned int color = 0;
  for (auto _ : state) {
    for (short y = 0; y < kSide; ++y)
      for (short x = 0; x < kSide; ++x) primitives.PutPixel(s, x, y, ++color, 0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
  SDL_FreeSurface(s);
}
BENCHMARK(PutPixelThroughput)->Arg(8)->Arg(16)->Arg(24)->Arg(32);

}  // namespace

BENCHMARK_MAIN();
