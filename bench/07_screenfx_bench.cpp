// 07_screenfx_bench.cpp - every filter and render effect on a 640 x 480 x 32 surface against
// a plain loop over the same pixels doing the same arithmetic with direct pixel access, and
// film playback with a render effect against SMPEG playing the same film by itself.
//
//   BM_Effect/<name>   the effect and its plain loop in turn, each on a fresh copy of the
//                      same picture, in alternating order, so both
//                      meet the same load on a shared machine. Counters: the median frame of
//                      each in milliseconds of this thread's processor time (the machine's
//                      other work does not count) and "ratio", effect median / plain median.
//   BM_Film            frames per second of IVideo->PlayMPEG, film scaled to 640 x 480 with
//                      the sepia effect, against SMPEG's own playback of it at the same size
//                      ("ratio" = ours / SMPEG's; the film runs at 25 frames a second).

#include <benchmark/benchmark.h>
#include <smpeg.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "internal/screenfx.h"
#include "internal/video.h"
#include "tessarix.h"

using tsx::bench::Median;

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kPixelateFrame = 100;  // blocks of 6 pixels

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

void StartEngine() {
  static bool started = false;
  if (started) return;
  started = true;
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Tessarix.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO);
  Tessarix.Config.VideoBPP = 32;
  Tessarix.Config.VideoWidth = kWidth;
  Tessarix.Config.VideoHeight = kHeight;
  Tessarix.SetVideoMode();
}

// A 640 x 480 XRGB picture with every channel value in use.
Surface Picture() {
  Surface s(SDL_CreateRGBSurface(SDL_SWSURFACE, kWidth, kHeight, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0));
  auto* p = static_cast<Uint32*>(s->pixels);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) p[y * (s->pitch / 4) + x] = Uint32((x * 7) & 0xFF) << 16 | Uint32((y * 3 + x) & 0xFF) << 8 | Uint32((x ^ y) & 0xFF);
  return s;
}

// ---- Plain loops ------------------------------------------------------------

Uint32* Row(SDL_Surface* s, int y) { return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch); }
Uint8 R(Uint32 p) { return Uint8(p >> 16); }
Uint8 G(Uint32 p) { return Uint8(p >> 8); }
Uint8 B(Uint32 p) { return Uint8(p); }
Uint32 Pack(int r, int g, int b) { return Uint32(Uint8(r)) << 16 | Uint32(Uint8(g)) << 8 | Uint8(b); }

template <class Fn>
void PlainPerPixel(SDL_Surface* in, SDL_Surface* out, Fn fn) {
  for (int y = 0; y < kHeight; ++y) {
    const Uint32* src = Row(in, y);
    Uint32* dst = Row(out, y);
    for (int x = 0; x < kWidth; ++x) dst[x] = fn(src[x], x, y);
  }
}

Uint8 Noisy(Uint8 c, int amount) { return c < 31 || c > 219 ? c : Uint8(c + std::rand() % amount - amount / 2); }

// The amount a caller passes: not a constant the compiler may fold into the division.
int NoiseAmount() {
  int amount = 50;
  benchmark::DoNotOptimize(amount);
  return amount;
}

void PlainNoise(SDL_Surface* s, SDL_Surface*) {
  const int amount = NoiseAmount();
  PlainPerPixel(s, s, [amount](Uint32 p, int, int) {
    const Uint8 r = Noisy(R(p), amount), g = Noisy(G(p), amount), b = Noisy(B(p), amount);
    return Pack(r, g, b);
  });
}

void PlainBlur(SDL_Surface* s, SDL_Surface*) {
  const int k = 50 / 8, w = 50;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const Uint32 own = Row(s, y)[x];
      Uint8 r = Uint8(R(own) * w / 100), g = Uint8(G(own) * w / 100), b = Uint8(B(own) * w / 100);
      for (int dy = -1; dy <= 1; ++dy) {
        const int ny = std::clamp(y + dy, 0, kHeight - 1);
        for (int dx = -1; dx <= 1; ++dx) {
          if (!dx && !dy) continue;
          const Uint32 n = Row(s, ny)[std::clamp(x + dx, 0, kWidth - 1)];
          r = Uint8(r + Uint8(R(n) * k / 100));
          g = Uint8(g + Uint8(G(n) * k / 100));
          b = Uint8(b + Uint8(B(n) * k / 100));
        }
      }
      Row(s, y)[x] = Pack(r, g, b);
    }
}

Uint8 Mid(Uint8 c, int f) { return c < 71 || c > 179 ? c : Uint8(c * f / 100); }

void PlainGamma(SDL_Surface* s, SDL_Surface*) {
  int red = 120, green = 80, blue = 100;  // factors a caller passes, not constants to fold
  benchmark::DoNotOptimize(red);
  benchmark::DoNotOptimize(green);
  benchmark::DoNotOptimize(blue);
  PlainPerPixel(s, s, [=](Uint32 p, int, int) { return Pack(Mid(R(p), red), Mid(G(p), green), Mid(B(p), blue)); });
}

void PlainPosterize(SDL_Surface* in, SDL_Surface* out) {
  PlainPerPixel(in, out, [](Uint32 p, int, int) { return Pack(R(p) / 85 * 85, G(p) / 85 * 85, B(p) / 85 * 85); });
}

void PlainWave(SDL_Surface* in, SDL_Surface* out) {
  const int frame = tsx::fx::effectFrame;
  for (int y = 0; y < kHeight; ++y) {
    const int shift = int(std::trunc(20 * std::sin(2.0 * (y + 4 * frame) / 180 * 3.1416)));
    const int from = shift < 0 ? -shift : 0, to = shift > 0 ? shift : 0;
    std::memcpy(Row(out, y) + to, Row(in, y) + from, size_t(kWidth - (shift < 0 ? -shift : shift)) * 4);
  }
}

void PlainPixelate(SDL_Surface* in, SDL_Surface* out) {
  const int s = 6;
  for (int y = 0; y < kHeight; y += s)
    for (int x = 0; x < kWidth; x += s) {
      const Uint32 p = Row(in, y)[x];
      const Uint32 c = Pack(R(p), G(p), B(p));
      for (int j = y; j < std::min(y + s, kHeight); ++j) std::fill(Row(out, j) + x, Row(out, j) + std::min(x + s, kWidth), c);
    }
}

void PlainColorMask(SDL_Surface* in, SDL_Surface* out) {
  PlainPerPixel(in, out, [](Uint32 p, int x, int y) {
    switch ((x + y) % 3) {
      case 0: return Pack(R(p), G(p) >> 1, B(p) >> 1);
      case 1: return Pack(R(p) >> 1, G(p), B(p) >> 1);
      default: return Pack(R(p) >> 1, G(p) >> 1, B(p));
    }
  });
}

void PlainSmear(SDL_Surface* in, SDL_Surface* out) {
  for (int y = 0; y < kHeight; ++y) {
    const int j = std::rand() % 4;
    const Uint32* src = Row(in, y);
    Uint32* dst = Row(out, y);
    for (int x = 3; x + j < kWidth; ++x) {
      int r = 0, g = 0, b = 0;
      for (int t = x - 3; t <= x; ++t) r += R(src[t]), g += G(src[t]), b += B(src[t]);
      dst[x + j] = Pack(r >> 2, g >> 2, b >> 2);
    }
  }
}

void PlainNegative(SDL_Surface* in, SDL_Surface* out) {
  PlainPerPixel(in, out, [](Uint32 p, int, int) { return Pack(255 - R(p), 255 - G(p), 255 - B(p)); });
}

void PlainGrey(SDL_Surface* in, SDL_Surface* out) {
  PlainPerPixel(in, out, [](Uint32 p, int, int) {
    const int v = (R(p) + G(p) + B(p)) / 3;
    return Pack(v, v, v);
  });
}

void PlainDarkGrey(SDL_Surface* in, SDL_Surface* out) {
  PlainPerPixel(in, out, [](Uint32 p, int, int) {
    const int v = (77 * R(p) + 153 * G(p) + 6 * B(p)) / 765;
    return Pack(v, v, v);
  });
}

void PlainBlackWhite(SDL_Surface* in, SDL_Surface* out) {
  PlainPerPixel(in, out, [](Uint32 p, int, int) { return (R(p) + G(p) + B(p)) / 3 < 128 ? Pack(0, 0, 0) : Pack(255, 255, 255); });
}

void PlainTint(SDL_Surface* in, SDL_Surface* out, float hue) {
  for (int y = 0; y < kHeight - 1; y += 2)
    for (int x = 0; x < kWidth - 1; x += 2) {
      const Uint32 p = Row(in, y)[x];
      float h, s, v;
      IPrimitives->RGBtoHSV(R(p), G(p), B(p), &h, &s, &v);
      Uint8 r, g, b;
      IPrimitives->HSVtoRGB(hue, s * 0.5f + 0.5f, v * 0.5f + 0.25f, &r, &g, &b);
      const Uint32 c = Pack(r, g, b);
      Row(out, y)[x] = Row(out, y)[x + 1] = Row(out, y + 1)[x] = Row(out, y + 1)[x + 1] = c;
    }
}

// ---- Effect against plain loop ----------------------------------------------

using Step = std::function<void(SDL_Surface*, SDL_Surface*)>;

struct Case {
  const char* name;
  Step ours, plain;
};

Step Render(int mode) {
  return [mode](SDL_Surface* in, SDL_Surface* out) {
    if (mode == TSX_FX_PIXELATE) tsx::fx::effectFrame = kPixelateFrame;
    IScreenFX->RenderFX(in, out, mode);
  };
}

// Processor time of this thread: what the machine's other work does not inflate.
double ThreadMilliseconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void RunCase(benchmark::State& state, const Case& c) {
  StartEngine();
  Surface pristine = Picture(), in = Picture(), out = Picture();
  std::vector<double> ours, plain;
  auto time = [&](const Step& step, std::vector<double>& into) {
    // Filters work in place: every frame starts from the same picture, as a game's frame
    // would, instead of from one noised or blurred a thousand times over.
    std::memcpy(in->pixels, pristine->pixels, size_t(in->pitch) * in->h);
    const double start = ThreadMilliseconds();
    step(in.get(), out.get());
    into.push_back(ThreadMilliseconds() - start);
  };
  bool plainFirst = true;
  for (auto _ : state) {
    if (plainFirst) {
      time(c.plain, plain);
      time(c.ours, ours);
    } else {
      time(c.ours, ours);
      time(c.plain, plain);
    }
    plainFirst = !plainFirst;
    benchmark::DoNotOptimize(out->pixels);
  }
  state.counters["effect_ms"] = Median(ours);
  state.counters["plain_ms"] = Median(plain);
  state.counters["ratio"] = Median(ours) / Median(plain);
}

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"noise", [](SDL_Surface* s, SDL_Surface*) { IScreenFX->Noise(s, 50); }, PlainNoise},
      {"blur", [](SDL_Surface* s, SDL_Surface*) { IScreenFX->Blur(s, 50); }, PlainBlur},
      {"gamma", [](SDL_Surface* s, SDL_Surface*) { IScreenFX->GammaCorrect(s, 120, 80, 100); }, PlainGamma},
      {"1_posterize", Render(1), PlainPosterize},
      {"2_wave", Render(2), PlainWave},
      {"3_pixelate", Render(3), PlainPixelate},
      {"4_colormask", Render(4), PlainColorMask},
      {"5_smear", Render(5), PlainSmear},
      {"6_negative", Render(6), PlainNegative},
      {"7_grey", Render(7), PlainGrey},
      {"8_darkgrey", Render(8), PlainDarkGrey},
      {"9_blackwhite", Render(9), PlainBlackWhite},
      {"10_sepia", Render(10), [](SDL_Surface* i, SDL_Surface* o) { PlainTint(i, o, 40.0f); }},
      {"11_green", Render(11), [](SDL_Surface* i, SDL_Surface* o) { PlainTint(i, o, 110.0f); }},
      {"12_blue", Render(12), [](SDL_Surface* i, SDL_Surface* o) { PlainTint(i, o, 240.0f); }},
  };
  return cases;
}

// ---- Film playback ------------------------------------------------------------

std::string FilmPath() {
  const char* root = std::getenv("TSX_SOURCE_DIR");
  return std::string(root ? root : TSX_SOURCE_ROOT) + "/tests/data/film_silent.mpg";
}

int smpegFrames = 0;
void CountAndFlip(SDL_Surface*, int, int, unsigned int, unsigned int) {
  SDL_Flip(Tessarix.screen);
  ++smpegFrames;
}

// SMPEG playing the film scaled to the screen by itself: frames per second.
double SmpegAlone(const std::string& film) {
  SMPEG_Info info;
  SMPEG* mpeg = SMPEG_new(film.c_str(), &info, 0);
  SMPEG_enableaudio(mpeg, 0);
  SMPEG_enablevideo(mpeg, 1);
  SMPEG_setdisplay(mpeg, Tessarix.screen, nullptr, CountAndFlip);
  SMPEG_scaleXY(mpeg, kWidth, kHeight);
  smpegFrames = 0;
  const Uint32 start = SDL_GetTicks();
  SMPEG_play(mpeg);
  while (SMPEG_status(mpeg) == SMPEG_PLAYING) SDL_Delay(5);
  const double seconds = (SDL_GetTicks() - start) / 1000.0;
  SMPEG_delete(mpeg);
  return smpegFrames / seconds;
}

// The library's player, same size, sepia on every frame: frames per second.
double OursWithEffect(const std::string& film) {
  IVideo->SetPosition(0, 0);
  IVideo->SetScale(kWidth, kHeight);
  IVideo->SetFX(TSX_FX_SEPIA);
  IVideo->SetFunction(nullptr);
  const Uint32 start = SDL_GetTicks();
  IVideo->PlayMPEG(film.c_str(), 0, 0);
  const double seconds = (SDL_GetTicks() - start) / 1000.0;
  return tsx::video::player.frame.load() / seconds;
}

void BM_Film(benchmark::State& state) {
  StartEngine();
  const std::string film = FilmPath();
  std::vector<double> ours, alone;
  bool oursFirst = true;
  for (auto _ : state) {
    if (oursFirst) {
      ours.push_back(OursWithEffect(film));
      alone.push_back(SmpegAlone(film));
    } else {
      alone.push_back(SmpegAlone(film));
      ours.push_back(OursWithEffect(film));
    }
    oursFirst = !oursFirst;
  }
  state.counters["effect_fps"] = Median(ours);
  state.counters["smpeg_fps"] = Median(alone);
  state.counters["ratio"] = Median(ours) / Median(alone);
}

}  // namespace

int main(int argc, char** argv) {
  for (const Case& c : Cases())
    benchmark::RegisterBenchmark((std::string("BM_Effect/") + c.name).c_str(),
                                 [&c](benchmark::State& state) { RunCase(state, c); })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
  benchmark::RegisterBenchmark("BM_Film", BM_Film)->Iterations(6)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Tessarix.Quit();
  return 0;
}
