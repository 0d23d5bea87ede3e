// 01_xml_bench.cpp - opening an XML document from a package against doing it by hand.
//
// A 1 MiB document of game-like records is stored compressed as a "FILE" block. Each
// round opens it both ways, in alternating order, and the medians of the rounds are
// compared (target: at most 1.2 x):
//   - XMLOpen(package, block) and XMLClose;
//   - by hand: Open, LoadBlock, Close, then TinyXML parsing the same bytes from memory
//     (they get the terminator the parser needs) and deleting the document.
// The parse alone is reported too, to show where the time goes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "bench_support.h"
#include "tessarix.h"

using tsx::bench::Median;

namespace {

constexpr char kPackagePath[] = "bench_xml.dpf";
constexpr char kBlockName[] = "level.xml";
constexpr std::size_t kDocumentSize = 1 << 20;
constexpr int kRounds = 21;

using Clock = std::chrono::steady_clock;

// A document of about 1 MiB: entities with attributes, nested items and text.
std::string GameDocument() {
  std::string text = "<?xml version=\"1.0\" ?>\n<level name=\"bench\" width=\"640\" height=\"480\">\n";
  unsigned state = 7;
  for (int entity = 0; text.size() < kDocumentSize - 200; ++entity) {
    state = state * 1103515245u + 12345u;
    text += "    <entity id=\"" + std::to_string(entity) + "\" x=\"" + std::to_string((state >> 8) % 640) +
            "\" y=\"" + std::to_string((state >> 16) % 480) + "\" speed=\"" + std::to_string((state >> 4) % 97) +
            ".5\" kind=\"" + (state & 1 ? "brick" : "player") + "\">\n";
    text += "        <item slot=\"" + std::to_string(state % 8) + "\">bomb</item>\n";
    text += "        <note>walks the maze until the flames reach it</note>\n    </entity>\n";
  }
  return text + "</level>\n";
}

// Starts the engine headless and stores the document in the package once.
const std::string& Prepared() {
  static const std::string document = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (Tessarix.Init(SDL_INIT_TIMER) != 1) std::abort();
    std::string text = GameDocument();
    std::remove(kPackagePath);
    const int handle = IStuffDPF->Create(kPackagePath);
    DPF_BlockData record{};
    std::strcpy(record.name, kBlockName);
    std::strcpy(record.type, "FILE");
    record.storedmethod = 0;
    record.size = static_cast<Uint32>(text.size());
    record.data = text.data();
    if (IStuffDPF->AddData(handle, &record) == 0) std::abort();
    IStuffDPF->Close(handle);
    IStuffDPF->Close(IStuffDPF->Open(kPackagePath));  // verified once, as a game's first load would
    return text;
  }();
  return document;
}

// Seconds taken by one call.
template <typename Work>
double Timed(Work work) {
  const Clock::time_point start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void OpenThroughHandle() {
  const int handle = Tessarix.XMLOpen(kPackagePath, kBlockName);
  if (handle == 0) std::abort();
  Tessarix.XMLClose(handle);
}

void OpenByHand() {
  const int package = IStuffDPF->Open(kPackagePath);
  DPF_BlockData record{};
  const int size = IStuffDPF->LoadBlock(package, "FILE", kBlockName, &record);
  IStuffDPF->Close(package);
  if (size <= 0) std::abort();
  const std::string text(record.data, static_cast<std::size_t>(size));
  IStuffDPF->FreeBlock(&record);
  TiXmlDocument document;
  document.Parse(text.c_str());
  if (document.Error()) std::abort();
}

void ParseOnly(const std::string& text) {
  TiXmlDocument document;
  document.Parse(text.c_str());
  benchmark::DoNotOptimize(document.RootElement());
}

// Rounds of both ways in alternating order; counters hold the medians (ms) and the ratio.
void BM_OpenMiBDocumentFromPackage(benchmark::State& state) {
  const std::string& text = Prepared();
  std::vector<double> handle, byHand, parse;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      if (round % 2 == 0) {
        handle.push_back(Timed(OpenThroughHandle));
        byHand.push_back(Timed(OpenByHand));
      } else {
        byHand.push_back(Timed(OpenByHand));
        handle.push_back(Timed(OpenThroughHandle));
      }
      parse.push_back(Timed([&] { ParseOnly(text); }));
    }
  }
  state.counters["handle_ms"] = Median(handle) * 1e3;
  state.counters["by_hand_ms"] = Median(byHand) * 1e3;
  state.counters["parse_only_ms"] = Median(parse) * 1e3;
  state.counters["ratio"] = Median(handle) / Median(byHand);
  state.counters["document_KiB"] = static_cast<double>(text.size()) / 1024.0;
}

BENCHMARK(BM_OpenMiBDocumentFromPackage)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
