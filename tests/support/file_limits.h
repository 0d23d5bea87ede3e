// file_limits.h - makes this process's file writes fail beyond a size, so suites can check
// what the library does when a disk fills up.

#pragma once

#include <sys/resource.h>

namespace tsx::test {

// Caps the size of every file this process writes while it lives (writes beyond fail).
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes);
  ~ScopedFileSizeLimit();
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*savedHandler_)(int) = nullptr;
};

}  // namespace tsx::test
