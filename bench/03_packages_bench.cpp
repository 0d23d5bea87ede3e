// 03_packages_bench.cpp - DPF package speed against the plain way of doing the same work.
//
// A package of 1,000 compressed blocks (1 byte to 64 KiB each, about 32 MiB) is built with
// AddData and read back with LoadBlock by name. The yardsticks, measured in the same run:
//   - building: compressing the same blocks with libucl alone (target: at most 1.5 x);
//   - loading: reading the same compressed bytes from one file at known offsets and
//     decompressing them with libucl (target: at most 2 x).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <ucl/ucl.h>

#include "internal/dpf.h"
#include "internal/little_endian.h"
#include "platform/platform.h"
#include "tessarix.h"

namespace {

constexpr int kBlockCount = 1000;
constexpr std::size_t kMaxBlockSize = 64 * 1024;
constexpr char kPackagePath[] = "bench_packages.dpf";
constexpr char kBuildPath[] = "bench_packages_build.dpf";

struct Workload {
  std::vector<std::string> names;
  std::vector<std::string> blocks;
  std::size_t totalBytes = 0;
};

// Game-like data: runs and repeats with some noise, so the compressor has real work.
std::string BlockData(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  unsigned state = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    const unsigned noise = (state >> 16) & 0xFF;
    bytes[i] = static_cast<char>(noise < 96 ? noise : (i / 16 + seed) & 0x3F);
  }
  return bytes;
}

const Workload& TheWorkload() {
  static const Workload workload = [] {
    Workload w;
    unsigned state = 12345;
    for (int i = 0; i < kBlockCount; ++i) {
      state = state * 1103515245u + 12345u;
      const std::size_t size = 1 + (state >> 8) % kMaxBlockSize;
      w.names.push_back("block" + std::to_string(i));
      w.blocks.push_back(BlockData(size, static_cast<unsigned>(i)));
      w.totalBytes += size;
    }
    return w;
  }();
  return workload;
}

// The package manager the benchmarks use, with libucl started.
Tessarix_IStuffDPF& Manager() {
  static Tessarix_IStuffDPF* manager = [] {
    ucl_init();
    return new Tessarix_IStuffDPF;
  }();
  return *manager;
}

// Builds a package of the whole workload at a path with AddData.
void BuildPackage(const char* path) {
  std::remove(path);
  Tessarix_IStuffDPF& dpf = Manager();
  const int handle = dpf.Create(path);
  const Workload& w = TheWorkload();
  for (int i = 0; i < kBlockCount; ++i) {
    DPF_BlockData record{};
    std::strcpy(record.name, w.names[i].c_str());
    std::strcpy(record.type, "BIN");
    record.storedmethod = TSX_DPF_METHOD_UCL;
    record.size = static_cast<Uint32>(w.blocks[i].size());
    record.data = const_cast<char*>(w.blocks[i].data());
    if (dpf.AddData(handle, &record) == 0) std::abort();
  }
  dpf.Close(handle);
}

// Where each block's compressed bytes lie in the benchmark package.
struct StoredBlock {
  long long offset;
  std::uint32_t size, packedSize;
};
const std::vector<StoredBlock>& StoredBlocks() {
  static const std::vector<StoredBlock> blocks = [] {
    BuildPackage(kPackagePath);
    std::vector<StoredBlock> found;
    const int descriptor = tsx::platform::OpenReadOnly(kPackagePath);
    for (long long from = tsx::dpf::kBlockAreaStart;;) {
      const tsx::dpf::ScanStep step = tsx::dpf::ScanForBlock(descriptor, from);
      if (step.status != tsx::dpf::ScanStatus::kFound) break;
      const std::uint32_t packed = tsx::le::Get32(step.header + 48);
      found.push_back({step.dataOffset, tsx::le::Get32(step.header + 44), packed});
      from = step.dataOffset + packed;
    }
    tsx::platform::CloseFile(descriptor);
    return found;
  }();
  return blocks;
}

void BM_BuildWithAddData(benchmark::State& state) {
  for (auto _ : state) BuildPackage(kBuildPath);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(TheWorkload().totalBytes));
  std::remove(kBuildPath);
}

void BM_CompressOnly(benchmark::State& state) {
  const Workload& w = TheWorkload();
  std::vector<unsigned char> packed(kMaxBlockSize + kMaxBlockSize / 8 + 256);
  for (auto _ : state) {
    for (const std::string& block : w.blocks) {
      ucl_uint length = static_cast<ucl_uint>(packed.size());
      ucl_nrv2b_99_compress(reinterpret_cast<const unsigned char*>(block.data()), block.size(), packed.data(),
                            &length, nullptr, 6, nullptr, nullptr);
      benchmark::DoNotOptimize(length);
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(w.totalBytes));
}

void BM_LoadBlockByName(benchmark::State& state) {
  StoredBlocks();
  const Workload& w = TheWorkload();
  Tessarix_IStuffDPF& dpf = Manager();
  dpf.Close(dpf.Open(kPackagePath));  // verified once, as a game's first load would
  for (auto _ : state) {
    const int handle = dpf.Open(kPackagePath);
    for (const std::string& name : w.names) {
      DPF_BlockData record{};
      if (dpf.LoadBlock(handle, "BIN", name.c_str(), &record) == 0) std::abort();
      dpf.FreeBlock(&record);
    }
    dpf.Close(handle);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(w.totalBytes));
}

// The way the resource classes load: open the package, load one block, close it again.
void BM_OpenLoadCloseEach(benchmark::State& state) {
  StoredBlocks();
  const Workload& w = TheWorkload();
  Tessarix_IStuffDPF& dpf = Manager();
  dpf.Close(dpf.Open(kPackagePath));
  for (auto _ : state) {
    for (const std::string& name : w.names) {
      const int handle = dpf.Open(kPackagePath);
      DPF_BlockData record{};
      if (dpf.LoadBlock(handle, "BIN", name.c_str(), &record) == 0) std::abort();
      dpf.FreeBlock(&record);
      dpf.Close(handle);
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(w.totalBytes));
}

void BM_PlainReadAndDecompress(benchmark::State& state) {
  const std::vector<StoredBlock>& blocks = StoredBlocks();
  std::vector<unsigned char> packed;
  for (auto _ : state) {
    const int descriptor = tsx::platform::OpenReadOnly(kPackagePath);
    for (const StoredBlock& block : blocks) {
      packed.resize(block.packedSize);
      tsx::platform::ReadAt(descriptor, block.offset, packed.data(), block.packedSize);
      auto* out = static_cast<unsigned char*>(std::malloc(block.size));
      ucl_uint length = block.size;
      if (ucl_nrv2b_decompress_safe_8(packed.data(), block.packedSize, out, &length, nullptr) != UCL_E_OK)
        std::abort();
      benchmark::DoNotOptimize(out);
      std::free(out);
    }
    tsx::platform::CloseFile(descriptor);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(TheWorkload().totalBytes));
}

BENCHMARK(BM_CompressOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BuildWithAddData)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlainReadAndDecompress)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LoadBlockByName)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_OpenLoadCloseEach)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
