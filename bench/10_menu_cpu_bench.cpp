// mazeblast's title menu left alone: the share of one core its frame loop takes on the real
// clock, drawn at the game's default cap of 60 frames a second against the same loop drawn
// as fast as it can (the baseline). Under SDL's dummy video driver.
//   BM_IdleMenuCpuShare   in turn, a second of the capped menu and a second of the unlimited
//                         one. Medians over the turns: "capped_cpu_share" and
//                         "unlimited_cpu_share" (CPU time / wall time, 1 = a whole core),
//                         "capped_fps" and "unlimited_fps" (frames drawn per second).
//                         Target: the capped menu idles near 0 (a few hundredths at most).
// The machine is shared and noisy: read the medians, not single figures.

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "headless.h"
#include "main.h"
#include "menu.h"

using tsx::bench::Median;

namespace {

constexpr char kPackage[] = MAZEBLAST_DATA_DIR "/graficos.dpf";
constexpr int kTurns = 5;
constexpr auto kTurnLength = std::chrono::seconds(1);

Menu* shown = nullptr;
void RenderMenu(int) { shown->Render(); }

// CPU time of this process, in seconds.
double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// One turn of the menu's loop at that draw rate; gives the CPU share and the frames drawn a second.
std::pair<double, double> RunMenuTurn(int drawRate) {
  ITimeSystem->Init(0);
  ITimeSystem->SetRate(drawRate, LOGIC_RATE);
  const int drawnBefore = ITimeSystem->GetRenderedFrames();
  const double cpuBefore = CpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  SDL_Event event;
  while (std::chrono::steady_clock::now() - start < kTurnLength) {
    while (Tessarix.Update(&event))
      if (event.type != TSX_NOEVENT) shown->HandleEvent(event);
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {(CpuSeconds() - cpuBefore) / wall, (ITimeSystem->GetRenderedFrames() - drawnBefore) / wall};
}

void BM_IdleMenuCpuShare(benchmark::State& state) {
  Tessarix.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO);
  Tessarix.Config.VideoBPP = 32;
  auto font = std::make_unique<Tessarix_CFont>();
  auto menu = std::make_unique<Menu>();
  std::string error;
  if (Tessarix.SetVideoMode() != 1 || !font->Load(kPackage, "InfoFont") || !menu->Load(kPackage, font.get(), &error)) {
    state.SkipWithError("the menu could not be set up (is the game's data built?)");
    menu.reset();
    font.reset();
    Tessarix.Quit();
    return;
  }
  menu->Show();
  shown = menu.get();
  Tessarix.SetRenderCallback(RenderMenu);
  std::vector<double> cappedShare, unlimitedShare, cappedFps, unlimitedFps;
  for (auto _ : state) {
    for (int turn = 0; turn < kTurns; ++turn) {
      const auto capped = RunMenuTurn(kDefaultDrawRate);
      const auto unlimited = RunMenuTurn(0);
      cappedShare.push_back(capped.first), cappedFps.push_back(capped.second);
      unlimitedShare.push_back(unlimited.first), unlimitedFps.push_back(unlimited.second);
    }
  }
  state.counters["capped_cpu_share"] = Median(cappedShare);
  state.counters["unlimited_cpu_share"] = Median(unlimitedShare);
  state.counters["capped_fps"] = Median(cappedFps);
  state.counters["unlimited_fps"] = Median(unlimitedFps);
  Tessarix.SetRenderCallback(nullptr);
  menu.reset();
  font.reset();
  Tessarix.Quit();
}
BENCHMARK(BM_IdleMenuCpuShare)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
