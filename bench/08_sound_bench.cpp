// 08_sound_bench.cpp - loading a sound out of a package against the plain way.
//
// A 1 MiB WAV (44100 Hz, 16-bit stereo, the device's own format) is stored in a package
// as SoundImport stores it (scrambled). Measured: SoundLoad(package, name) (open the
// package, LoadBlock, decode into a mixer chunk, close) and, as the yardstick, reading the
// same WAV from a plain file and Mix_LoadWAV_RW from memory. Target: at most 1.2 x.

#include <benchmark/benchmark.h>

#include <SDL/SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "tessarix.h"

using tsx::bench::Median;

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr Uint32 kSampleBytes = 1024 * 1024;
constexpr char kWavPath[] = "bench_sound.wav";
constexpr char kPackagePath[] = "bench_sound.dpf";
constexpr char kBlockName[] = "big";

void Le16(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}
void Le32(std::string& out, Uint32 value) {
  Le16(out, value & 0xFFFF);
  Le16(out, value >> 16);
}

// A 1 MiB stereo tone in a RIFF WAVE file.
std::string BigWav() {
  std::string wav = "RIFF";
  Le32(wav, 36 + kSampleBytes);
  wav += "WAVEfmt ";
  Le32(wav, 16);
  Le16(wav, 1);
  Le16(wav, kChannels);
  Le32(wav, kRate);
  Le32(wav, kRate * kChannels * 2);
  Le16(wav, kChannels * 2);
  Le16(wav, 16);
  wav += "data";
  Le32(wav, kSampleBytes);
  for (Uint32 n = 0; n < kSampleBytes / 2; ++n)
    Le16(wav, static_cast<unsigned>(static_cast<int>(8000 * std::sin(n * 0.03))) & 0xFFFF);
  return wav;
}

// Starts the engine with the audio device open and the WAV in a file and a package, once.
void Prepare() {
  static const bool ready = [] {
    ILogSystem.Init("bench_sound.log", 2, 0, "sound bench", nullptr, nullptr, nullptr);
    Tessarix.Init(SDL_INIT_TIMER);
    ISoundFX->Init(kRate, AUDIO_S16SYS, kChannels, 1024);
    const std::string wav = BigWav();
    std::FILE* out = std::fopen(kWavPath, "wb");
    std::fwrite(wav.data(), 1, wav.size(), out);
    std::fclose(out);
    std::remove(kPackagePath);
    return ISoundFX->SoundImport(kPackagePath, kBlockName, kWavPath) == 1;
  }();
  if (!ready) std::fprintf(stderr, "08_sound_bench: could not build the package\n");
}

// The yardstick: the file read whole, then decoded by the mixer from memory.
Mix_Chunk* LoadPlain() {
  std::FILE* in = std::fopen(kWavPath, "rb");
  std::fseek(in, 0, SEEK_END);
  const long length = std::ftell(in);
  std::fseek(in, 0, SEEK_SET);
  std::vector<char> bytes(static_cast<std::size_t>(length));
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
  std::fclose(in);
  return Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(got)), 1);
}

// One load out of the package, freed again.
void LoadFromPackage() {
  const int sound = ISoundFX->SoundLoad(kPackagePath, kBlockName);
  benchmark::DoNotOptimize(sound);
  ISoundFX->SoundFree(sound);
}

void BM_SoundLoadFromPackage(benchmark::State& state) {
  Prepare();
  for (auto _ : state) LoadFromPackage();
}
BENCHMARK(BM_SoundLoadFromPackage)->Unit(benchmark::kMicrosecond);

// The package manager's share alone: open, LoadBlock, FreeBlock, close.
void BM_PackageBlockOnly(benchmark::State& state) {
  Prepare();
  for (auto _ : state) {
    const int handle = IStuffDPF->Open(kPackagePath);
    DPF_BlockData block{};
    IStuffDPF->LoadBlock(handle, "SND", kBlockName, &block);
    benchmark::DoNotOptimize(block.data);
    IStuffDPF->FreeBlock(&block);
    IStuffDPF->Close(handle);
  }
}
BENCHMARK(BM_PackageBlockOnly)->Unit(benchmark::kMicrosecond);

// Opening and closing the package alone.
void BM_PackageOpenClose(benchmark::State& state) {
  Prepare();
  for (auto _ : state) IStuffDPF->Close(IStuffDPF->Open(kPackagePath));
}
BENCHMARK(BM_PackageOpenClose)->Unit(benchmark::kMicrosecond);

// The plain file read alone.
void BM_PlainFileOnly(benchmark::State& state) {
  Prepare();
  for (auto _ : state) {
    std::FILE* in = std::fopen(kWavPath, "rb");
    std::vector<char> bytes(1024 * 1024 + 44);
    benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), in));
    std::fclose(in);
  }
}
BENCHMARK(BM_PlainFileOnly)->Unit(benchmark::kMicrosecond);

void BM_PlainFileAndMixer(benchmark::State& state) {
  Prepare();
  for (auto _ : state) Mix_FreeChunk(LoadPlain());
}
BENCHMARK(BM_PlainFileAndMixer)->Unit(benchmark::kMicrosecond);

// Both loads in turn, in alternating order, so both meet the same load on a shared
// machine. Counters: the median of each in microseconds and "ratio", package / plain.
void BM_PackageAgainstPlain(benchmark::State& state) {
  Prepare();
  using Clock = std::chrono::steady_clock;
  using Micro = std::chrono::duration<double, std::micro>;
  std::vector<double> plainTimes, packageTimes;
  auto plain = [&] {
    const auto start = Clock::now();
    Mix_FreeChunk(LoadPlain());
    plainTimes.push_back(Micro(Clock::now() - start).count());
  };
  auto package = [&] {
    const auto start = Clock::now();
    LoadFromPackage();
    packageTimes.push_back(Micro(Clock::now() - start).count());
  };
  bool plainFirst = true;
  for (auto _ : state) {
    if (plainFirst) {
      plain();
      package();
    } else {
      package();
      plain();
    }
    plainFirst = !plainFirst;
  }
  const double plainMedian = Median(plainTimes), packageMedian = Median(packageTimes);
  state.counters["plain_us"] = plainMedian;
  state.counters["package_us"] = packageMedian;
  state.counters["ratio"] = packageMedian / plainMedian;
}
BENCHMARK(BM_PackageAgainstPlain)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
