// cleanup.cpp - scratch paths removed when a signal ends the dpf command.
//
// The signal handler only uses calls that are safe there (open, the getdents64 system
// call, unlinkat, rmdir, unlink, sigaction, raise), on paths kept in fixed buffers.

#include "cleanup.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstring>

namespace dpf {

namespace {

constexpr int kSlots = 8;
constexpr std::size_t kPathMax = 4096;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// One registered path; `used` is set only after the path is complete.
struct Slot {
  char path[kPathMax];
  std::atomic<bool> used{false};
};

Slot gSlots[kSlots];

// What getdents64 hands back per entry.
struct DirectoryEntry {
  unsigned long long inode;
  long long offset;
  unsigned short length;
  unsigned char type;
  char name[1];
};

// Whether an entry name is "." or "..".
bool IsDotEntry(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Removes every entry of a flat directory (signal-safe).
void EmptyDirectory(int directory) {
  alignas(8) char buffer[4096];
  for (;;) {
    const long got = syscall(SYS_getdents64, directory, buffer, sizeof buffer);
    if (got <= 0) return;
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const DirectoryEntry*>(buffer + at);
      if (!IsDotEntry(entry->name)) unlinkat(directory, entry->name, 0);
      at += entry->length;
    }
  }
}

// Removes a registered file, or a flat directory with what is inside (signal-safe).
void RemovePath(const char* path) {
  const int directory = open(path, O_RDONLY | O_DIRECTORY);
  if (directory < 0) {
    unlink(path);
    return;
  }
  EmptyDirectory(directory);
  close(directory);
  rmdir(path);
}

// Removes every registered path, then lets the signal end the program as it would have.
void OnSignal(int signal) {
  for (Slot& slot : gSlots)
    if (slot.used.load()) RemovePath(slot.path);
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigaction(signal, &standard, nullptr);
  raise(signal);
}

}  // namespace

// Installs the handler for the signals that end a command from outside; a signal ignored
// when the program started stays ignored.
void RemoveScratchOnSignals() {
  for (int signal : kSignals) {
    struct sigaction previous {};
    if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    struct sigaction handler {};
    handler.sa_handler = OnSignal;
    sigemptyset(&handler.sa_mask);
    for (int blocked : kSignals) sigaddset(&handler.sa_mask, blocked);
    sigaction(signal, &handler, nullptr);
  }
}

// Takes a free slot for the path (a path too long for the slots is not registered).
ScratchPath::ScratchPath(const std::string& path) {
  if (path.size() >= kPathMax) return;
  for (int index = 0; index < kSlots; ++index) {
    Slot& slot = gSlots[index];
    if (slot.used.load()) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.used.store(true);
    slot_ = index;
    return;
  }
}

// Gives the slot back.
ScratchPath::~ScratchPath() {
  if (slot_ >= 0) gSlots[slot_].used.store(false);
}

}  // namespace dpf
