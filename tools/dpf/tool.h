// tool.h - what the parts of the dpf command share: exit statuses, parsed arguments,
// the library session and the reports on standard error.

#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cleanup.h"

namespace dpf {

// Exit statuses of every command.
enum ExitStatus { kOk = 0, kFailed = 1, kUsage = 2 };

// A command line after parsing: words in order, options with values, flags.
struct Arguments {
  std::vector<std::string> words;
  std::map<std::string, std::string> values;
  std::set<std::string> flags;

  bool Has(const std::string& flag) const { return flags.count(flag) != 0; }
  // The value of an option, or the fallback when it was not given.
  std::string Value(const std::string& option, const std::string& fallback = "") const {
    auto found = values.find(option);
    return found == values.end() ? fallback : found->second;
  }
  bool HasValue(const std::string& option) const { return values.count(option) != 0; }
};

// Writes "dpf: <command>: <text>" on standard error; returns the status given.
int Report(const std::string& command, const std::string& text, int status = kFailed);

// Whether an output file may be written: it does not exist, or --force allows replacing
// it. Reports the refusal.
bool MayWrite(const std::string& command, const std::string& path, const Arguments& arguments);

// Starts the library for one command: engine, package manager and a private log whose
// error lines explain failures. Stops it again at scope end.
class LibrarySession {
 public:
  LibrarySession();
  ~LibrarySession();
  LibrarySession(const LibrarySession&) = delete;
  LibrarySession& operator=(const LibrarySession&) = delete;

  bool Ok() const { return started_; }
  // The reason the library logged for its most recent failure since the last call, without
  // its tag ("the given DPF is corrupted."); the fallback when it logged none.
  std::string TakeReason(const std::string& fallback);
  // Every line the library logged since the last call.
  std::vector<std::string> TakeLines();

 private:
  std::string logPath_;
  std::unique_ptr<ScratchPath> scratch_;  // the log goes too should a signal end the command
  long readOffset_ = 0;
  bool started_ = false;
};

// A block name or type as it may reach a terminal: control bytes (and DEL and the C1
// range 0x80-0x9F) written as \xNN, and the backslash doubled so that nothing is ambiguous.
std::string Printable(const std::string& text);

// True when the text names a block safely inside a directory: not empty, not "." or "..",
// no '/' or '\\', no control characters.
bool IsSafeFileName(const std::string& name);
// The name with every unsafe character replaced; "block" when nothing usable is left.
std::string SanitizedFileName(const std::string& name);

}  // namespace dpf
