// posix_files.cpp - the file services of platform.h over POSIX descriptors.
//
// Kept apart from the other services so that a program may link its own file services in
// their place (the package fuzz target keeps its files in memory).

#include "platform.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tsx::platform {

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

// ---- Package files (03_Packages) ----

// Creates or truncates a file for binary reading and writing; -1 on failure.
int CreateReadWrite(const char* path) { return open(path, O_RDWR | O_CREAT | O_TRUNC, 0644); }

// Reads up to that many bytes at an offset; the count read or -1 on an error.
long long ReadAt(int descriptor, long long offset, void* buffer, std::size_t length) {
  if (offset < 0) return -1;
  auto* bytes = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < length) {
    const ssize_t got = pread(descriptor, bytes + done, length - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<long long>(done);
}

// Writes all those bytes at an offset; true when every byte was written.
bool WriteAt(int descriptor, long long offset, const void* buffer, std::size_t length) {
  if (offset < 0) return false;
  const auto* bytes = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < length) {
    const ssize_t put = pwrite(descriptor, bytes + done, length - done, static_cast<off_t>(offset + done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

// Cuts a file back to that length; true on success.
bool TruncateFile(int descriptor, long long length) {
  return ftruncate(descriptor, static_cast<off_t>(length)) == 0;
}

namespace {

// A file time in nanoseconds.
long long Nanoseconds(const struct timespec& time) {
  return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

// The stamp of what stat reported.
FileStampInfo StampOf(const struct stat& info) {
  FileStampInfo stamp;
  stamp.device = static_cast<unsigned long long>(info.st_dev);
  stamp.inode = static_cast<unsigned long long>(info.st_ino);
  stamp.length = static_cast<long long>(info.st_size);
  stamp.modified = Nanoseconds(info.st_mtim);
  stamp.changed = Nanoseconds(info.st_ctim);
  stamp.links = static_cast<unsigned long long>(info.st_nlink);
  return stamp;
}

}  // namespace

// The stamp of the file behind a descriptor: device, inode, length, times, names.
bool FileStamp(int descriptor, FileStampInfo* stamp) {
  struct stat info;
  if (fstat(descriptor, &info) != 0) return false;
  *stamp = StampOf(info);
  return true;
}

// The stamp of the file a path names; false when there is none.
bool PathStamp(const char* path, FileStampInfo* stamp) {
  struct stat info;
  if (!path || stat(path, &info) != 0) return false;
  *stamp = StampOf(info);
  return true;
}

// Tells whether two paths name the same existing file.
bool SameFile(const char* first, const char* second) {
  struct stat a, b;
  if (stat(first, &a) != 0 || stat(second, &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes a file; 0 on success, else the C library's error number.
int RemoveFile(const char* path) { return std::remove(path) == 0 ? 0 : errno; }

// Renames a file, replacing what the new path named; 0 on success, else the error number.
int ReplaceFile(const char* from, const char* to) { return std::rename(from, to) == 0 ? 0 : errno; }

// Renames a file unless the new path already names one: in one step where the file system
// offers it, else as a new link and the removal of the old name.
int RenameNoReplace(const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  if (link(from, to) != 0) return errno;
  unlink(from);
  return 0;
}

}  // namespace tsx::platform
