// posix.cpp - the platform services of platform.h over POSIX, but for files (posix_files.cpp).

#include "platform.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace tsx::platform {

// Sets an environment variable from a "NAME=value" text; returns 0 on success.
int PutEnv(const char* assignment) {
  if (!assignment) return -1;
  const char* equals = std::strchr(assignment, '=');
  if (!equals || equals == assignment) return -1;
  const std::string name(assignment, equals);
  return setenv(name.c_str(), equals + 1, 1);
}

// The broken-down local time of a calendar time; false on failure.
bool LocalTime(long long calendarTime, DateTime* out) {
  const time_t when = static_cast<time_t>(calendarTime);
  struct tm parts;
  if (!localtime_r(&when, &parts)) return false;
  *out = DateTime{parts.tm_year + 1900, parts.tm_mon, parts.tm_mday, parts.tm_wday,
                  parts.tm_hour,        parts.tm_min, parts.tm_sec};
  return true;
}

// Opens (creating) the file and holds it until the descriptor is closed; -1 with `heldElsewhere`
// set while another open of it holds it, -1 alone when it cannot be opened.
int HoldFile(const char* path, bool* heldElsewhere) {
  *heldElsewhere = false;
  const int descriptor = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (descriptor < 0) return -1;
  if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) return descriptor;
  const bool held = errno == EWOULDBLOCK;
  if (!held) return descriptor;  // a file system without locks: used unheld, as before
  close(descriptor);
  *heldElsewhere = true;
  return -1;
}

// Lets go of a file HoldFile holds.
void ReleaseFile(int descriptor) {
  if (descriptor >= 0) close(descriptor);
}

}  // namespace tsx::platform
