// 10_level_fuzz.cpp - libFuzzer target: mazeblast's level files, as Map reads them.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "map.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream level(std::string(reinterpret_cast<const char*>(data), size));
  Map map;
  if (map.ParseLevel(level, "fuzz.txt")) map.BuildTiles();
  return 0;
}
