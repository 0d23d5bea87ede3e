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

}  // namespace tsx::platform
