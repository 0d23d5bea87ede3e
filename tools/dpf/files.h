// files.h - the file work of the dpf command: a private workspace beside a package in
// which the library changes a copy, atomic replacement, whole-file reads and writes.

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cleanup.h"

namespace dpf {

// A private directory created beside a package (same file system, so a finished copy
// replaces the package with one rename). While it lives it is the working directory, so
// the temporary files the library makes in the working directory stay inside it. At scope
// end it goes back to the old working directory and removes everything inside.
class Workspace {
 public:
  explicit Workspace(const std::string& packagePath);
  ~Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  bool Ok() const { return ok_; }
  const std::string& Error() const { return error_; }
  // A path for the given name inside the workspace, relative to it (it is the working directory).
  std::string Inside(const std::string& name) const { return name; }
  // Turns a path the user gave (relative to the old working directory) into one usable inside.
  std::string Outside(const std::string& userPath) const;

 private:
  std::string directory_;
  std::unique_ptr<ScratchPath> scratch_;  // removed should a signal end the command
  std::string previousDirectory_;
  std::string error_;
  bool ok_ = false;
};

// Copies a file; false with the reason in `error` when that fails.
bool CopyFile(const std::string& from, const std::string& to, std::string* error);
// Moves a finished file over the destination in one step after flushing it to disk; the
// destination keeps its permissions when it existed. False with the reason in `error`.
bool ReplaceFile(const std::string& finished, const std::string& destination, std::string* error);
// Writes bytes to a new file next to the destination and moves it into place; false with
// the reason in `error`.
bool WriteFileAtomically(const std::string& destination, const char* bytes, std::size_t size, std::string* error);
// Reads a whole file; false with the reason in `error`.
bool ReadWholeFile(const std::string& path, std::vector<char>* bytes, std::string* error);
// Whether something exists at the path.
bool PathExists(const std::string& path);
// Length of a file in bytes, 0 when it cannot be read.
long long FileLength(const std::string& path);
// The last component of a path.
std::string BaseName(const std::string& path);
// The path cut at its last '.', as the library names the copies it writes beside a package.
std::string PathStem(const std::string& path);
// The fifth byte of a package's version tag ('3', '4'), 0 when the file has no such tag.
char PackageVersion(const std::string& path);

}  // namespace dpf
