// session.cpp - the library session of one dpf command and its reports.
//
// The library logs its failures; the tool keeps that log in a private temporary file and
// turns its last error line into the reason printed on standard error.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <tessarix.h>

#include "tool.h"

namespace dpf {

namespace {

constexpr char kLogTemplate[] = "/tmp/dpf-log-XXXXXX";
constexpr int kLogLevel = 2;        // errors, warnings and failed operations
constexpr char kLogToFile = 2;      // the log's file-only mode

// Strips the marker and the "[Class->Operation(...)] Error: " tag from a log line.
std::string ReasonOf(const std::string& line) {
  static const char* const kKinds[] = {"Error: ", "Warning: ", "Info: ", "Error! ", "Warning! "};
  for (const char* kind : kKinds) {
    const std::size_t at = line.find(kind);
    if (at != std::string::npos) return line.substr(at + std::strlen(kind));
  }
  const std::size_t tagEnd = line.find("] ");
  return tagEnd == std::string::npos ? line : line.substr(tagEnd + 2);
}

// Trims spaces, the marker byte and line ends from both sides.
std::string Trimmed(const std::string& text) {
  const char* kBlank = " \t\r\n\xB7";
  const std::size_t first = text.find_first_not_of(kBlank);
  if (first == std::string::npos) return "";
  const std::size_t last = text.find_last_not_of(kBlank);
  return text.substr(first, last - first + 1);
}

}  // namespace

// Writes one report line on standard error.
int Report(const std::string& command, const std::string& text, int status) {
  std::fprintf(stderr, "dpf: %s%s%s\n", command.c_str(), command.empty() ? "" : ": ", text.c_str());
  return status;
}

// Refuses to replace an existing file without --force.
bool MayWrite(const std::string& command, const std::string& path, const Arguments& arguments) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || arguments.Has("--force")) return true;
  Report(command, "'" + path + "' exists (use --force to replace it)");
  return false;
}

// Starts the engine without video or sound and points the library's log at a private file.
LibrarySession::LibrarySession() {
  char path[sizeof kLogTemplate];
  std::memcpy(path, kLogTemplate, sizeof kLogTemplate);
  const int descriptor = mkstemp(path);
  if (descriptor < 0) return;
  close(descriptor);
  logPath_ = path;
  scratch_ = std::make_unique<ScratchPath>(logPath_);
  ILogSystem.Init(logPath_.c_str(), kLogToFile, kLogLevel, "dpf", nullptr, nullptr, nullptr);
  if (Tessarix.Init(0) != 1) return;
  IStuffDPF->SetCompactPause(0);  // the tool has no other thread that would need the time
  TakeLines();  // the banner and start-up lines are nobody's failure
  started_ = true;
}

// Stops the engine and removes the private log.
LibrarySession::~LibrarySession() {
  if (started_) Tessarix.Quit();
  ILogSystem.Init(nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (!logPath_.empty()) std::remove(logPath_.c_str());
}

// Reads the log lines written since the last call.
std::vector<std::string> LibrarySession::TakeLines() {
  std::vector<std::string> lines;
  std::ifstream log(logPath_, std::ios::binary);
  if (!log) return lines;
  log.seekg(readOffset_);
  std::string line;
  while (std::getline(log, line)) {
    const std::string text = Trimmed(line);
    if (!text.empty()) lines.push_back(text);
  }
  log.clear();
  log.seekg(0, std::ios::end);
  readOffset_ = static_cast<long>(log.tellg());
  return lines;
}

// The reason of the last failure the library logged.
std::string LibrarySession::TakeReason(const std::string& fallback) {
  const std::vector<std::string> lines = TakeLines();
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (line->find("Error") != std::string::npos || line->find("Warning") != std::string::npos)
      return Trimmed(ReasonOf(*line));
  }
  return lines.empty() ? fallback : Trimmed(ReasonOf(lines.back()));
}

// Escapes what a terminal would take for control.
std::string Printable(const std::string& text) {
  std::string shown;
  for (unsigned char c : text) {
    if (c == '\\') {
      shown += "\\\\";
    } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      shown += escaped;
    } else {
      shown += char(c);
    }
  }
  return shown;
}

// Whether a block name can stand as one file name inside a directory.
bool IsSafeFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name)
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
  return true;
}

// A file name made from a block name that cannot stand as one.
std::string SanitizedFileName(const std::string& name) {
  std::string safe;
  for (unsigned char c : name) safe += (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) ? '_' : char(c);
  if (safe.empty() || safe == "." || safe == "..") safe = "block";
  return safe;
}

}  // namespace dpf
