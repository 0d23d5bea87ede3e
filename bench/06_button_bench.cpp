// 06_button_bench.cpp - the cost of a frame of buttons against raw SDL blits.
//
// One frame is the button manager's Update (the logic frame's part) and a full redraw by
// Draw of one layer of 32 buttons of every type (normal, icon, complex, check, slider,
// progress bar of 6 cells, input text), onto a 640 x 480 x 32 software screen (dummy video
// driver). The baseline blits the very surfaces the buttons draw, at the same places, with
// SDL_BlitSurface.
//   BM_RawBlits             the baseline frame alone
//   BM_ButtonFrame          Update + ForceDraw + Draw alone
//   BM_ButtonsAgainstRaw    the two frames in turn, in alternating order, so both meet the same
//                           load on a shared machine; counters raw_us, buttons_us (medians) and
//                           "ratio", buttons / raw: the figure to read, the target is at most 1.2.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"
#include "internal/button.h"
#include "tessarix.h"

using tsx::bench::Median;

namespace {

constexpr char kPackage[] = "bench_buttons.dpf";
constexpr int kScreenWidth = 640, kScreenHeight = 480;
constexpr int kButtons = 32;
constexpr int kCells = 6;

// The images of one kind of button: size of the normal image and of the pressed one.
struct Kind {
  const char* name;
  Uint8 type;
  int width, height;
  int pressedWidth, pressedHeight;
};
constexpr Kind kKinds[] = {
    {"normal", BTYPE_NORMAL, 96, 24, 96, 24},    {"icon", BTYPE_ICON, 24, 24, 24, 24},
    {"complex", BTYPE_COMPLEX, 96, 24, 96, 24},  {"check", BTYPE_CHECK, 16, 16, 16, 16},
    {"slider", BTYPE_SLIDER, 200, 16, 10, 16},   {"progress", BTYPE_PROGRESS, 12, 12, 12, 12},
    {"text", BTYPE_INPUTTEXT, 160, 18, 160, 18},
};
constexpr int kKindCount = sizeof kKinds / sizeof kKinds[0];

// Saves one image, a framed panel of that colour, as a "TILB" tile.
void SaveImage(const std::string& name, int w, int h, Uint32 color) {
  SDL_Surface* image = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  SDL_FillRect(image, nullptr, 0xF0F0F0);
  SDL_Rect face = {1, 1, static_cast<Uint16>(w - 2), static_cast<Uint16>(h - 2)};
  SDL_FillRect(image, &face, color);
  Tessarix_CTile tile;
  tile.Create(image, name.c_str());
  tile.Save(kPackage, "TILB");
  SDL_FreeSurface(image);
}

// Starts the engine once with a dummy 640 x 480 x 32 software screen and the images.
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
  std::remove(kPackage);
  for (const Kind& kind : kKinds) {
    const std::string name = kind.name;
    SaveImage(name + "_n", kind.width, kind.height, 0x304878);
    SaveImage(name + "_p", kind.pressedWidth, kind.pressedHeight, 0x6090D0);
    SaveImage(name + "_o", kind.width, kind.height, 0x505050);
    SaveImage(name + "_s", kind.width, kind.height, 0x4060A0);
  }
}

// A full layer: button i is of kind i % 7, two columns of sixteen rows.
struct Layer {
  int ids[kButtons];
  Layer() {
    IButton->SetLayer(0);
    IButton->RemoveAll();
    for (int i = 0; i < kButtons; ++i) {
      const Kind& kind = kKinds[i % kKindCount];
      IButtonNew def{};
      def.type = kind.type;
      def.color_select = 0xFFFF00;
      def.posx = static_cast<Uint16>((i % 2) * 320 + 8);
      def.posy = static_cast<Uint16>((i / 2) * 30 + 4);
      def.range = kind.type == BTYPE_PROGRESS ? kCells : 100;
      def.cvalue = kind.type == BTYPE_PROGRESS ? kCells / 2 : 40;
      ids[i] = IButton->Create(&def, kind.name, 0, kPackage);
    }
  }
  ~Layer() { IButton->RemoveAll(); }
};

// One frame of the button manager: the logic frame's Update, then a full redraw.
void ButtonFrame() {
  tsx::button::UpdateStates(*IButton->IInternal);
  IButton->ForceDraw();
  benchmark::DoNotOptimize(IButton->Draw());
}

// Blits a surface with its top-left corner at (x, y).
void BlitAt(SDL_Surface* image, int x, int y) {
  SDL_Rect place = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
  SDL_BlitSurface(image, nullptr, Tessarix.screen, &place);
}

// The blits one frame of the layer makes, worked out once: surface and place.
struct RawBlit {
  SDL_Surface* image;
  int x, y;
};
std::vector<RawBlit> RawFrameOf(const Layer& layer) {
  std::vector<RawBlit> blits;
  for (int i = 0; i < kButtons; ++i) {
    const int id = layer.ids[i];
    const int x = (i % 2) * 320 + 8, y = (i / 2) * 30 + 4;
    SDL_Surface* normal = IButton->GetSurface(id, 1);
    SDL_Surface* pressed = IButton->GetSurface(id, 2);
    switch (kKinds[i % kKindCount].type) {
      case BTYPE_SLIDER: {
        blits.push_back({normal, x, y});
        const int travel = normal->w - pressed->w - 50;
        blits.push_back({pressed, x + 25 + IButton->GetCurrentValue(id) * travel / IButton->GetRange(id),
                         y + normal->h / 2 - pressed->h / 2});
        break;
      }
      case BTYPE_PROGRESS:
        for (int cell = 0; cell < kCells; ++cell)
          blits.push_back({cell < IButton->GetCurrentValue(id) ? normal : pressed, x + cell * normal->w, y});
        break;
      default: blits.push_back({normal, x, y}); break;
    }
  }
  return blits;
}

void RawFrame(const std::vector<RawBlit>& blits) {
  for (const RawBlit& blit : blits) BlitAt(blit.image, blit.x, blit.y);
}

// The mouse away from every button, no key held: every button draws its Normal look.
void IdleInput() {
  Tessarix.mouse_x = kScreenWidth - 1;
  Tessarix.mouse_y = kScreenHeight - 1;
  Tessarix.mouse_buttons = Tessarix.mouse_prevbuttons = 0;
  Tessarix.keystate = SDL_GetKeyState(nullptr);
}

void BM_RawBlits(benchmark::State& state) {
  StartEngine();
  Layer layer;
  const std::vector<RawBlit> blits = RawFrameOf(layer);
  for (auto _ : state) RawFrame(blits);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(blits.size()));
}
BENCHMARK(BM_RawBlits)->Unit(benchmark::kMicrosecond);

void BM_ButtonFrame(benchmark::State& state) {
  StartEngine();
  Layer layer;
  IdleInput();
  for (auto _ : state) ButtonFrame();
}
BENCHMARK(BM_ButtonFrame)->Unit(benchmark::kMicrosecond);

void BM_ButtonsAgainstRaw(benchmark::State& state) {
  StartEngine();
  Layer layer;
  IdleInput();
  const std::vector<RawBlit> blits = RawFrameOf(layer);
  using Clock = std::chrono::steady_clock;
  using Micro = std::chrono::duration<double, std::micro>;
  std::vector<double> rawFrames, buttonFrames;
  auto timed = [](std::vector<double>& frames, auto&& frame) {
    const auto start = Clock::now();
    frame();
    frames.push_back(Micro(Clock::now() - start).count());
  };
  bool rawFirst = true;
  for (auto _ : state) {
    if (rawFirst) {
      timed(rawFrames, [&] { RawFrame(blits); });
      timed(buttonFrames, ButtonFrame);
    } else {
      timed(buttonFrames, ButtonFrame);
      timed(rawFrames, [&] { RawFrame(blits); });
    }
    rawFirst = !rawFirst;
  }
  const double raw = Median(rawFrames), buttons = Median(buttonFrames);
  state.counters["raw_us"] = raw;
  state.counters["buttons_us"] = buttons;
  state.counters["ratio"] = buttons / raw;
}
BENCHMARK(BM_ButtonsAgainstRaw)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
