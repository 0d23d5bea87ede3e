// platform.h - the few operating-system services the library needs, behind plain functions.
//
// The engine was first written against a Windows C runtime (_putenv, _access, _commit);
// these functions give the same services on POSIX so no module carries #ifdefs.

#pragma once

#include <cstddef>
#include <cstdint>

namespace tsx::platform {

// Sets an environment variable from a "NAME=value" text; returns 0 on success.
int PutEnv(const char* assignment);

// Tells whether a file exists (and is reachable) at that path.
bool FileExists(const char* path);

// Flushes everything written through a descriptor to the disk; returns 0 on success.
int CommitFile(int descriptor);

// Length in bytes of the file behind a descriptor, or -1.
long long FileLength(int descriptor);

// Opens a file for binary reading and writing (creating it when asked); -1 on failure.
int OpenReadWrite(const char* path, bool create);

// Opens a file for binary reading only; -1 on failure.
int OpenReadOnly(const char* path);

// Reads up to that many bytes from a descriptor, retrying when interrupted; the count
// read (0 at the end of the file) or -1 on error.
long long ReadFromFile(int descriptor, void* buffer, std::size_t count);

// Closes a descriptor; 0 on success.
int CloseFile(int descriptor);

// ---- Package files (03_Packages) ----

// Creates or truncates a file for binary reading and writing; -1 on failure.
int CreateReadWrite(const char* path);

// Reads up to that many bytes at an offset, retrying short reads until the end of the
// file; the count read (less at the end of the file) or -1 on an error.
long long ReadAt(int descriptor, long long offset, void* buffer, std::size_t length);

// Writes all those bytes at an offset; true when every byte was written.
bool WriteAt(int descriptor, long long offset, const void* buffer, std::size_t length);

// Cuts a file back to that length; true on success.
bool TruncateFile(int descriptor, long long length);

// What tells one state of a file from another: which file it is, its length, its
// modification time and its change time (nanoseconds; programs can set the first, not the
// second). `links` counts the names the file has (0: removed or replaced while open).
struct FileStampInfo {
  unsigned long long device = 0, inode = 0;
  long long length = -1, modified = -1, changed = -1;
  unsigned long long links = 0;
  bool operator==(const FileStampInfo& other) const {
    return device == other.device && inode == other.inode && length == other.length &&
           modified == other.modified && changed == other.changed;
  }
  // True when both stamps are of the same file, whatever its state.
  bool SameFileAs(const FileStampInfo& other) const { return device == other.device && inode == other.inode; }
};

// The stamp of the file behind a descriptor; false on failure.
bool FileStamp(int descriptor, FileStampInfo* stamp);

// The stamp of the file a path names; false when there is none.
bool PathStamp(const char* path, FileStampInfo* stamp);

// Tells whether two paths name the same existing file.
bool SameFile(const char* first, const char* second);

// Removes a file; 0 on success, else the C library's error number.
int RemoveFile(const char* path);

// Renames a file, replacing what the new path named; 0 on success, else the error number.
int ReplaceFile(const char* from, const char* to);

// Renames a file unless the new path already names one; 0 on success, else the error
// number (EEXIST when the name is taken).
int RenameNoReplace(const char* from, const char* to);

// ---- Log files (02_LogSystem) ----

// Opens (creating) the file and holds it until ReleaseFile: another HoldFile of it, in this
// program or another running one, fails with `heldElsewhere` set. -1 also when the file cannot
// be opened (then `heldElsewhere` is false). Where the file system cannot hold files the
// descriptor comes back unheld.
int HoldFile(const char* path, bool* heldElsewhere);

// Lets go of a file HoldFile holds (a negative descriptor is ignored).
void ReleaseFile(int descriptor);

// Broken-down local time, as the C library's struct tm gives it.
struct DateTime {
  int year, month, day, weekday, hour, minute, second;  // month 0-11, weekday 0 = Sunday
};

// The broken-down local time of a calendar time; false on failure.
bool LocalTime(long long calendarTime, DateTime* out);

}  // namespace tsx::platform
