// tsx_test.h - shared helpers for the test suites: a clock the test drives, log capture
// and an engine fixture under the dummy video driver.

#pragma once

#include <gtest/gtest.h>

#include <string>

#include "internal/clock.h"
#include "tessarix.h"

namespace tsx::test {

// A millisecond clock that only moves when the test says so. Delays advance it.
class ManualClock {
 public:
  explicit ManualClock(Uint32 start = 1000);
  ~ManualClock();
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;

  void Advance(Uint32 milliseconds) { now_ += milliseconds; }
  void Set(Uint32 milliseconds) { now_ = milliseconds; }
  Uint32 Now() const { return now_; }

 private:
  Uint32 now_;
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
