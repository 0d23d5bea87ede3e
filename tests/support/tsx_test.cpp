// tsx_test.cpp - shared helpers for the test suites.

#include "tsx_test.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tsx::test {

namespace {
// Adapts a ManualClock to the engine's clock hooks, saves and restores environment variables,
// reads and writes whole files for log checks, and starts or stops the engine around each
// EngineTest. The three adapter functions take the ManualClock as their context pointer.
Uint32 ReadManualClock(void* context) { return static_cast<ManualClock*>(context)->Now(); }
void AdvanceManualClock(void* context, Uint32 milliseconds) { static_cast<ManualClock*>(context)->Advance(milliseconds); }
// Widened to 64 bits before multiplying, so 5,000,000 ms gives 5,000,000,000 µs instead of
// wrapping at 32 bits.
Uint64 ReadManualMicroseconds(void* context) { return Uint64{static_cast<ManualClock*>(context)->Now()} * 1000; }
}  // namespace

// restore_ is declared before now_, so it is constructed first and captures the previous clock
// before these calls replace it.
ManualClock::ManualClock(Uint32 start) : now_(start) {
  tsx::clock::Install(ReadManualClock, AdvanceManualClock, this);
  tsx::clock::InstallPrecise(ReadManualMicroseconds, this);
}

ScopedEnvironment::ScopedEnvironment(const char* name, const char* value) : name_(name) {
  const char* old = std::getenv(name);
  hadValue_ = old != nullptr;
  // Copied because the string getenv returns may change once setenv runs.
  if (old) saved_ = old;
  setenv(name, value, 1);
}

ScopedEnvironment::~ScopedEnvironment() {
  if (hadValue_) setenv(name_.c_str(), saved_.c_str(), 1);
  else unsetenv(name_.c_str());
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void StartLog(const char* fileName, char level) {
  ILogSystem.Init(fileName, 2, level, "tests", nullptr, nullptr, nullptr);
}

std::string LogText(const char* fileName) { return ReadFile(fileName); }

// Reads only the default "test.log", whatever name StartLog was given.
bool LogContains(const std::string& text) { return LogText().find(text) != std::string::npos; }

bool OnSdl12Compat() { return SDL_Linked_Version()->patch >= 50; }

void EngineTest::SetUp() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  StartLog();
  ASSERT_EQ(Tessarix.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO), 1);
  // Set before SetVideoMode so a subclass's ScreenDepth picks the window depth.
  Tessarix.Config.VideoBPP = static_cast<Uint8>(ScreenDepth());
  Tessarix.Config.VideoRenderer = TSX_RENDERER_AUTO;
  Tessarix.Config.VideoAccel = 1;
  Tessarix.Config.VideoWindow = 1;
  if (WantsScreen()) {
    ASSERT_EQ(Tessarix.SetVideoMode(), 1);
  }
  ITimeSystem->Init(0);
}

void EngineTest::TearDown() {
  Tessarix.SetRenderCallback(nullptr);
  Tessarix.Quit();
  Tessarix.Config.VideoBPP = 0;
}

}  // namespace tsx::test
