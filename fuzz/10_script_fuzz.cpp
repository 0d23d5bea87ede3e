// 10_script_fuzz.cpp - libFuzzer target: mazeblast's key scripts, as the headless mode
// reads them.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "headless.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<ScriptEvent> events;
  std::string error;
  ParseScript(script, "fuzz.txt", &events, &error);
  return 0;
}
