// prompts.h - what the dpf command asks of the person at the terminal: the password of a
// protected package, and a progress bar for long work.

#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "tool.h"

namespace dpf {

// Shortest and longest password the package manager takes.
inline constexpr std::size_t kPasswordMin = 8;
inline constexpr std::size_t kPasswordMax = 56;
// The environment variable a password may come from.
inline constexpr char kPasswordVariable[] = "DPF_PASSWORD";

// The password from --password-file, the environment variable or a prompt without echo on
// the terminal (asked twice when `confirm`), in that order. Never from the command line.
// Empty with the reason in `error` when there is none or it has the wrong length.
std::optional<std::string> ReadPassword(const Arguments& arguments, bool confirm, bool mayPrompt, std::string* error);

// A bar on standard error, drawn only when standard error is a terminal.
class ProgressBar {
 public:
  explicit ProgressBar(const std::string& label);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // Shows `done` of `total` (clamped).
  void Show(long long done, long long total);

 private:
  std::string label_;
  bool enabled_;
  int lastPercent_ = -1;
};

// Shows the growth of a file that the library is writing (compacting, protecting) as a
// share of an expected length, from a thread of its own, until it goes out of scope.
class FileGrowthBar {
 public:
  FileGrowthBar(const std::string& label, const std::string& path, long long expected);
  ~FileGrowthBar();
  FileGrowthBar(const FileGrowthBar&) = delete;
  FileGrowthBar& operator=(const FileGrowthBar&) = delete;

 private:
  ProgressBar bar_;
  std::atomic<bool> stop_{false};
  std::thread watcher_;
};

}  // namespace dpf
