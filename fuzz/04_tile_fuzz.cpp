// 04_tile_fuzz.cpp - libFuzzer target: tile blocks read by CTile::Load, then drawn whole and
// as tile-set tiles.

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "tessarix.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tsx::fuzz::StartOnce();
  if (!tsx::fuzz::WriteSingleBlockPackage("TILE", data, size)) return 0;
  Tessarix_CTile tile;
  if (!tile.Load(tsx::fuzz::kPackage, tsx::fuzz::kBlockName, "TILE")) return 0;
  tile.Draw(tsx::fuzz::Canvas(), 0);
  for (int number = 1; number <= 4; ++number) tile.Draw(tsx::fuzz::Canvas(), number);
  return 0;
}
