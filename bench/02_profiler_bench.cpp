// 02_profiler_bench.cpp - what a profiled section costs: ProfileBegin and ProfileEnd around
// nothing, against the same loop without them.
//
// Batches of the empty loop and of the profiled loop run in alternation; the counters give
// the medians in nanoseconds per section (one entry and one exit) and the overhead over
// the empty loop (target: under 100 ns per entry and exit). The table holds a few other
// sections, as in a game, and is shown (into a log that is off) between batches. Two reads
// of the library's clock, which every section takes, are measured alongside for reference.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench_support.h"
#include "internal/clock.h"
#include "tessarix.h"

using tsx::bench::Median;

namespace {

constexpr int kBatch = 10000;
constexpr int kBatches = 101;

using Clock = std::chrono::steady_clock;

// Nanoseconds per pass of a batch.
template <typename Pass>
double NanosecondsPerPass(Pass pass) {
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < kBatch; ++i) pass(i);
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kBatch;
}

// Arguments: sections already in the table besides the one measured, and whether the one
// measured is nested in an open "frame" section (its end then looks for its parent).
void BM_ProfiledSectionOverhead(benchmark::State& state) {
  const int others = static_cast<int>(state.range(0));
  const bool nested = state.range(1) != 0;
  Tessarix_ILogSystem log;  // off: ProfileShow writes nothing
  std::vector<std::string> names;
  for (int i = 0; i < others; ++i) names.push_back("section " + std::to_string(i));

  std::vector<double> empty, profiled, clockReads;
  for (auto _ : state) {
    for (int batch = 0; batch < kBatches; ++batch) {
      for (const std::string& name : names) {
        log.ProfileBegin(name.c_str());
        log.ProfileEnd(name.c_str());
      }
      empty.push_back(NanosecondsPerPass([](int i) {
        benchmark::DoNotOptimize(i);
        benchmark::ClobberMemory();
      }));
      if (nested) log.ProfileBegin("frame");
      profiled.push_back(NanosecondsPerPass([&log](int i) {
        benchmark::DoNotOptimize(i);
        log.ProfileBegin("draw");
        log.ProfileEnd("draw");
        benchmark::ClobberMemory();
      }));
      if (nested) log.ProfileEnd("frame");
      clockReads.push_back(NanosecondsPerPass([](int i) {
        benchmark::DoNotOptimize(i);
        benchmark::DoNotOptimize(tsx::clock::Ticks());
        benchmark::DoNotOptimize(tsx::clock::Ticks());
      }));
      log.ProfileShow();
    }
  }
  const double overhead = Median(profiled) - Median(empty);
  state.counters["empty_ns"] = Median(empty);
  state.counters["profiled_ns"] = Median(profiled);
  state.counters["overhead_per_section_ns"] = overhead;
  state.counters["overhead_per_call_ns"] = overhead / 2;
  state.counters["two_clock_reads_ns"] = Median(clockReads);
}

BENCHMARK(BM_ProfiledSectionOverhead)
    ->ArgsProduct({{0, 10, 48}, {0, 1}})
    ->ArgNames({"others", "nested"})
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
