// posix.cpp - the platform services of platform.h over POSIX.

#include "platform.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tsx::platform {

// Sets an environment variable from a "NAME=value" text; returns 0 on success.
int PutEnv(const char* assignment) {
  if (!assignment) return -1;
  const char* equals = std::strchr(assignment, '=');
  if (!equals || equals == assignment) return -1;
  const std::string name(assignment, equals);
  return setenv(name.c_str(), equals + 1, 1);
}

// Tells whether a file exists (and is reachable) at that path.
bool FileExists(const char* path) { return path && access(path, F_OK) == 0; }

// Flushes everything written through a descriptor to the disk; returns 0 on success.
int CommitFile(int descriptor) { return fsync(descriptor); }

// Length in bytes of the file behind a descriptor, or -1.
long long FileLength(int descriptor) {
  struct stat info;
  if (fstat(descriptor, &info) != 0) return -1;
  return static_cast<long long>(info.st_size);
}

// Opens a file for binary reading and writing (creating it when asked); -1 on failure.
int OpenReadWrite(const char* path, bool create) {
  return open(path, O_RDWR | (create ? O_CREAT : 0), 0644);
}

// Opens a file for binary reading only; -1 on failure.
int OpenReadOnly(const char* path) { return open(path, O_RDONLY); }

// Reads up to that many bytes from a descriptor, retrying when interrupted; the count
// read (0 at the end of the file) or -1 on error.
long long ReadFromFile(int descriptor, void* buffer, std::size_t count) {
  for (;;) {
    const ssize_t got = read(descriptor, buffer, count);
    if (got >= 0 || errno != EINTR) return got;
  }
}

// Closes a descriptor; 0 on success.
int CloseFile(int descriptor) { return close(descriptor); }

}  // namespace tsx::platform
