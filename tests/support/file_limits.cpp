// file_limits.cpp - a file size cap for the suites that test full disks.

#include "file_limits.h"

#include <csignal>

namespace tsx::test {

ScopedFileSizeLimit::ScopedFileSizeLimit(rlim_t bytes) {
  savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  getrlimit(RLIMIT_FSIZE, &saved_);
  rlimit limited = saved_;
  limited.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limited);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &saved_);
  std::signal(SIGXFSZ, savedHandler_);
}

}  // namespace tsx::test
