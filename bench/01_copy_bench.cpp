// 01_copy_bench.cpp - the copy paths against the C runtime's memcpy, and CRC32 against zlib.
//
// Every copy path (0 to 19 but 8 and 9) and plain memcpy copy 64 B, 1 KiB, 64 KiB,
// 1 MiB and 8 MiB between page-aligned buffers; CRC32 and zlib's crc32 checksum
// 1 KiB, 64 KiB, 1 MiB and 8 MiB. Build with -DTSX_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "tessarix.h"

namespace {

constexpr std::size_t kPageSize = 4096;
constexpr std::int64_t kCopySizes[] = {64, 1 << 10, 64 << 10, 1 << 20, 8 << 20};
constexpr std::int64_t kChecksumSizes[] = {1 << 10, 64 << 10, 1 << 20, 8 << 20};

struct CopyPathName {
  int path;
  const char* label;
};
constexpr CopyPathName kPaths[] = {
    {0, "normal"},         {1, "MMX-I"},         {2, "MMX-II"},       {3, "MMX-III"},  {4, "MMX-IV"},
    {5, "MMX-V"},          {6, "SSE-2"},         {7, "K7"},           {10, "Athlon"},  {11, "AthlonXP"},
    {12, "Banias"},        {13, "Dothan"},       {14, "PentiumIII"},  {15, "P4Willamette"},
    {16, "P4Northwood"},   {17, "P4Prescott"},   {18, "P4Prescott+"}, {19, "Athlon64"},
};

struct FreeDeleter {
  void operator()(void* memory) const { std::free(memory); }
};
using Buffer = std::unique_ptr<unsigned char, FreeDeleter>;

// A page-aligned buffer filled with a pattern.
Buffer MakeBuffer(std::size_t size, unsigned char seed) {
  const std::size_t rounded = (size + kPageSize - 1) / kPageSize * kPageSize;
  Buffer buffer(static_cast<unsigned char*>(std::aligned_alloc(kPageSize, rounded)));
  for (std::size_t i = 0; i < size; ++i) buffer.get()[i] = static_cast<unsigned char>(i * 31 + seed);
  return buffer;
}

// Copies with the routine of one path.
void CopyWithPath(benchmark::State& state, int path) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const Buffer source = MakeBuffer(size, 1);
  const Buffer target = MakeBuffer(size, 2);
  if (!SelectCPUCore(path)) {
    state.SkipWithError("unknown path");
    return;
  }
  const Tessarix_CopyFunction copy = Tessarix_memcpy;
  for (auto _ : state) {
    copy(target.get(), source.get(), size);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// Copies with the C runtime's memcpy, the yardstick.
void CopyWithMemcpy(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const Buffer source = MakeBuffer(size, 1);
  const Buffer target = MakeBuffer(size, 2);
  for (auto _ : state) {
    std::memcpy(target.get(), source.get(), size);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// The library's CRC-32 over a buffer.
void Crc32Tessarix(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const Buffer data = MakeBuffer(size, 3);
  for (auto _ : state) {
    benchmark::DoNotOptimize(Tessarix.CRC32(reinterpret_cast<const char*>(data.get()), static_cast<int>(size)));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// zlib's crc32 over the same buffer.
void Crc32Zlib(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  const Buffer data = MakeBuffer(size, 3);
  for (auto _ : state) {
    benchmark::DoNotOptimize(crc32(0L, data.get(), static_cast<uInt>(size)));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// Registers every benchmark with its sizes.
void RegisterAll() {
  auto* memcpyBench = benchmark::RegisterBenchmark("Copy/memcpy", CopyWithMemcpy);
  for (std::int64_t size : kCopySizes) memcpyBench->Arg(size);
  for (const CopyPathName& entry : kPaths) {
    const std::string name = "Copy/path" + std::to_string(entry.path) + "_" + entry.label;
    auto* bench = benchmark::RegisterBenchmark(name.c_str(), CopyWithPath, entry.path);
    for (std::int64_t size : kCopySizes) bench->Arg(size);
  }
  auto* ours = benchmark::RegisterBenchmark("CRC32/Tessarix", Crc32Tessarix);
  auto* zlib = benchmark::RegisterBenchmark("CRC32/zlib", Crc32Zlib);
  for (std::int64_t size : kChecksumSizes) {
    ours->Arg(size);
    zlib->Arg(size);
  }
}

}  // namespace

int main(int argc, char** argv) {
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
