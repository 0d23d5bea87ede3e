// cleanup.h - what an interrupted dpf command removes: the work directory beside the
// package, half-written output files and the private log, when Ctrl-C, SIGTERM or SIGHUP
// ends the command before it could clean up itself.

#pragma once

#include <string>

namespace dpf {

// Makes SIGINT, SIGTERM and SIGHUP remove every registered scratch path before the program
// ends with that signal. Called once at start.
void RemoveScratchOnSignals();

// Registers a scratch file or flat directory for removal on those signals for as long as
// it lives; the owner still removes it itself on the normal way out.
class ScratchPath {
 public:
  explicit ScratchPath(const std::string& path);
  ~ScratchPath();
  ScratchPath(const ScratchPath&) = delete;
  ScratchPath& operator=(const ScratchPath&) = delete;

 private:
  int slot_ = -1;
};

}  // namespace dpf
