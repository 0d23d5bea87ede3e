// tsx_test.h - shared helpers for the test suites: a clock the test drives, guards that put
// hooks, settings and the environment back at scope end, log capture and an engine fixture
// under the dummy video driver.

#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "internal/clock.h"
#include "tessarix.h"

namespace tsx::test {

// Puts back, at scope end, the clock source that was installed when it was made.
class ScopedClockRestore {
 public:
  ScopedClockRestore() : saved_(tsx::clock::Installed()) {}
  ~ScopedClockRestore() {
    tsx::clock::Install(saved_.ticks, saved_.delay, saved_.context);
    tsx::clock::InstallPrecise(saved_.precise, saved_.preciseContext);
  }
  ScopedClockRestore(const ScopedClockRestore&) = delete;
  ScopedClockRestore& operator=(const ScopedClockRestore&) = delete;

 private:
  tsx::clock::Installation saved_;
};

// A millisecond clock that only moves when the test says so. Delays advance it; the
// precise clock (microseconds) reads it too. It is installed for as long as it lives; the
// clock installed before comes back afterwards. Other threads (the network's) may read it
// while the test moves it.
class ManualClock {
 public:
  explicit ManualClock(Uint32 start = 1000);
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;

  void Advance(Uint32 milliseconds) { now_ += milliseconds; }
  void Set(Uint32 milliseconds) { now_ = milliseconds; }
  Uint32 Now() const { return now_; }

 private:
  ScopedClockRestore restore_;
  std::atomic<Uint32> now_;
};

// Installs a game clock through the public hook (Tessarix.SetClockSource) for as long as it
// lives; the clock installed before comes back afterwards.
class ScopedClockSource {
 public:
  ScopedClockSource(Uint32 (*ticks)(void* context), void* context) { Tessarix.SetClockSource(ticks, context); }
  ScopedClockSource(const ScopedClockSource&) = delete;
  ScopedClockSource& operator=(const ScopedClockSource&) = delete;

 private:
  ScopedClockRestore restore_;
};

// Gives a variable a value for as long as it lives, and its old value back afterwards
// (configuration fields, hooks held in plain variables).
template <typename T>
class ScopedValue {
 public:
  // Only keeps the value, for code under test that changes the variable itself.
  explicit ScopedValue(T& variable) : variable_(variable), saved_(variable) {}
  ScopedValue(T& variable, T value) : variable_(variable), saved_(variable) { variable_ = value; }
  ~ScopedValue() { variable_ = saved_; }
  ScopedValue(const ScopedValue&) = delete;
  ScopedValue& operator=(const ScopedValue&) = delete;

 private:
  T& variable_;
  T saved_;
};

// Sets an environment variable for as long as it lives, and restores (or removes) it afterwards.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_, saved_;
  bool hadValue_;
};

// Reads a whole file as bytes; empty when it does not exist.
std::string ReadFile(const std::string& path);

// Writes bytes to a file, replacing it.
void WriteFile(const std::string& path, const std::string& bytes);

// Starts the log at level 5 into a file of that name (truncated), so tests can read messages.
void StartLog(const char* fileName = "test.log", char level = 5);

// Everything written to the current test log so far.
std::string LogText(const char* fileName = "test.log");

// True when the current test log holds that text.
bool LogContains(const std::string& text);

// True when the SDL 1.2 loaded is sdl12-compat (it reports 1.2.50 or later; classic ends at 1.2.15).
bool OnSdl12Compat();

// An engine started with timer and video under the dummy driver, with the log at level 5
// and a manual clock installed. SetUp opens a 640x480 window unless told otherwise.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  virtual bool WantsScreen() const { return true; }
  virtual int ScreenDepth() const { return 32; }

  ManualClock clock_;
};

}  // namespace tsx::test
