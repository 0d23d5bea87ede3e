// package_faults.h - guards that make package writes fail for the length of a scope: a cap
// on the size of every file the process writes, and a flush to disk that reports an error.

#pragma once

#include <sys/resource.h>

#include "internal/dpf.h"

namespace tsx::test {

// Caps the size of every file this process writes while it lives (writes beyond fail;
// SIGXFSZ is ignored so they fail with an error instead of ending the process).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
};

// Makes every flush of a package file fail (as EIO or a full quota would) while it lives.
class FailingPackageFlush {
 public:
  FailingPackageFlush();
  ~FailingPackageFlush();
  FailingPackageFlush(const FailingPackageFlush&) = delete;
  FailingPackageFlush& operator=(const FailingPackageFlush&) = delete;

  // How many flushes were refused so far.
  static int Refused();

 private:
  tsx::dpf::CommitFunction saved_;
};

}  // namespace tsx::test
