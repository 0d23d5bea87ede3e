// package_faults.cpp - scoped failing writes and flushes for the package suites.

#include "package_faults.h"

#include <cerrno>
#include <csignal>

namespace tsx::test {

namespace {
int refusedFlushes = 0;

// A flush that fails as a disk error would.
int RefuseFlush(int) {
  ++refusedFlushes;
  errno = EIO;
  return -1;
}
}  // namespace

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  std::signal(SIGXFSZ, SIG_IGN);
  getrlimit(RLIMIT_FSIZE, &saved_);
  rlimit limited = saved_;
  limited.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limited);
}

FileSizeLimit::~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

FailingPackageFlush::FailingPackageFlush() : saved_(tsx::dpf::SetCommitFunction(RefuseFlush)) {
  refusedFlushes = 0;
}

FailingPackageFlush::~FailingPackageFlush() { tsx::dpf::SetCommitFunction(saved_); }

int FailingPackageFlush::Refused() { return refusedFlushes; }

}  // namespace tsx::test
