// 10_replay_fuzz.cpp - libFuzzer target: mazeblast's replay files and the frames of keys
// that travel in a network game, as the game reads them; what reads back must write back
// to the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "netplay.h"
#include "replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<FrameInput> frames;
  std::string error;
  if (DecodeReplay(bytes, "fuzz.rpl", &frames, &error) && EncodeReplay(frames) != bytes) std::abort();
  Uint32 token = 0;
  int frame = 0;
  FrameInput keys;
  if (NetPlay::DecodeKeys(bytes.data(), static_cast<unsigned int>(size), &token, &frame, &keys) &&
      NetPlay::EncodeKeys(token, frame, keys) != bytes)
    std::abort();
  return 0;
}
