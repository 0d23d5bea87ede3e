// 02_LogSystem.cpp - the log: a text file, the console or both, with detail levels.
//
// Depends on: 01_Main (version texts, start time), the clock seam (time stamps).
// The file is opened and closed for every message, so it survives a crash up to
// the last line written and other programs can read it while the game runs. A log holds
// its file while it writes it: a second log asking for a held name (another running copy
// of the game, say) writes "name-2.ext" and so on instead of clobbering the first.

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "internal/clock.h"
#include "internal/log.h"
#include "platform/platform.h"
#include "tessarix/core.h"
#include "tessarix/log.h"

// ---- Types and constants -------------------------------------------------

namespace {

constexpr signed char kHighestLevel = 5;
constexpr char kFallbackFileName[] = "ILogSysError.txt";
constexpr int kMostNumberedNames = 9;  // "name.ext", then "name-2.ext" ... "name-9.ext"

// Log texts, one per message; the log writes all of its own at level 0.
namespace msg {
constexpr char kBannerRule[] = "+----------------------------------------------------------+\n";
constexpr char kBannerVersion[] = "\xA6         %s            \xA6\n";
constexpr char kBannerCopyright[] = "\xA6               %s                 \xA6\n";
constexpr char kBannerMotto[] = "\xA6          Kit log for games on SDL 1.2 and friends        \xA6\n";
constexpr char kTitleLine[] = "\n \xB7 %s\n";
constexpr char kSubtitle[] = " \xB7 %s";
constexpr char kSubtitleDetail[] = " - %s";
constexpr char kLineEnd[] = "\n";
constexpr char kNoteLine[] = " \xB7 %s\n";
constexpr char kExecutingAt[] = "\n \xB7 Executing at %s";
constexpr char kFallbackWarning[] = " \xB7 Warning: it was not possible to create your log file.\n";
constexpr char kTimeStamp[] = "{%.3fs}";  // before each message in the file when time stamps are on
}  // namespace msg

// ---- Internal helpers ----------------------------------------------------

// Keeps a requested level within 0..5.
signed char ClampLevel(signed char level) {
  if (level < 0) return 0;
  if (level > kHighestLevel) return kHighestLevel;
  return level;
}

// Creates (truncates) the named file; tells whether that worked.
bool CreateEmptyFile(const char* name) {
  std::FILE* file = std::fopen(name, "wt");
  if (!file) return false;
  std::fclose(file);
  return true;
}

// Copies a file name into the record's fixed buffer, cut at 79 characters.
void StoreFileName(scInternalLogSystem& log, const char* name) {
  std::strncpy(log.fileName, name ? name : "", scInternalLogSystem::kFileNameSize - 1);
  log.fileName[scInternalLogSystem::kFileNameSize - 1] = '\0';
}

// Applies the modes that need no file (off, console only, and the values that change
// nothing); true when the mode asks for a log file (file, or file and console).
bool SettleModeWithoutFile(scInternalLogSystem& log, signed char requestedMode) {
  if (requestedMode <= 0) {
    log.mode = scInternalLogSystem::kOff;
    log.state = 0;
    return false;
  }
  if (requestedMode >= scInternalLogSystem::kConsole) {
    log.fileName[0] = '\0';
    log.state = 1;
    log.mode = scInternalLogSystem::kConsole;
    return false;
  }
  return requestedMode == scInternalLogSystem::kFile || requestedMode == scInternalLogSystem::kFileAndConsole;
}

// The name with its number before the extension ("game.log", "game-2.log", ...).
std::string NumberedName(const std::string& name, int number) {
  if (number == 1) return name;
  size_t dot = name.rfind('.');
  const size_t slash = name.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = name.size();
  return name.substr(0, dot) + "-" + std::to_string(number) + name.substr(dot);
}

// The first of the name and its numbered forms that no other log holds, held now (`held`
// -1 when the file cannot be held); the name itself when all are held. The file this log
// holds already stays its own.
std::string UnheldName(const scInternalLogSystem& log, const std::string& name, int* held) {
  for (int number = 1; number <= kMostNumberedNames; ++number) {
    const std::string candidate = NumberedName(name, number);
    if (candidate.size() >= size_t(scInternalLogSystem::kFileNameSize)) break;
    if (log.heldFile >= 0 && candidate == log.fileName) {
      *held = log.heldFile;
      return candidate;
    }
    bool heldElsewhere = false;
    *held = tsx::platform::HoldFile(candidate.c_str(), &heldElsewhere);
    if (!heldElsewhere) return candidate;
  }
  *held = -1;
  return name;
}

// Creates the named log file empty (or a numbered one while another log holds that name),
// or the fallback file when it cannot be; false when neither can be created (the log then
// stays as it was).
bool CreateLogFile(scInternalLogSystem& log, const char* fileName) {
  // Keep the old name until a new file really exists, so a failure leaves the log as it was.
  std::string requested = fileName ? fileName : "";
  requested = requested.substr(0, scInternalLogSystem::kFileNameSize - 1);
  int held = -1;
  std::string nameInUse = UnheldName(log, requested, &held);
  const bool sameHold = held >= 0 && held == log.heldFile;
  if (!CreateEmptyFile(nameInUse.c_str())) {
    nameInUse = kFallbackFileName;
    if (!CreateEmptyFile(nameInUse.c_str())) {
      if (!sameHold) tsx::platform::ReleaseFile(held);
      return false;
    }
  }
  if (!sameHold) tsx::platform::ReleaseFile(log.heldFile);
  log.heldFile = held;
  StoreFileName(log, nameInUse.c_str());
  return true;
}

// Writes the framed banner and the game's title, subtitle and note.
void WriteBanner(Tessarix_ILogSystem& out, const char* title, const char* subtitle, const char* subtitleDetail,
                 const char* note) {
  out.Msg(0, "%s", msg::kBannerRule);
  out.Msg(0, msg::kBannerVersion, Tessarix.GetVersion());
  out.Msg(0, msg::kBannerCopyright, Tessarix.GetCopyright());
  out.Msg(0, "%s", msg::kBannerMotto);
  out.Msg(0, "%s", msg::kBannerRule);
  out.Msg(0, msg::kTitleLine, title ? title : "");
  if (subtitle) {
    out.Msg(0, msg::kSubtitle, subtitle);
    if (subtitleDetail) out.Msg(0, msg::kSubtitleDetail, subtitleDetail);
    out.Msg(0, "%s", msg::kLineEnd);
  }
  if (note) out.Msg(0, msg::kNoteLine, note);
}

// Writes when the game started and, on the fallback file, that the asked-for file failed.
void WriteStartLine(Tessarix_ILogSystem& out, const scInternalLogSystem& log, std::time_t startedAt) {
  out.Msg(0, msg::kExecutingAt, std::asctime(std::localtime(&startedAt)));
  if (std::strcmp(log.fileName, kFallbackFileName) == 0) out.Msg(0, "%s", msg::kFallbackWarning);
}

}  // namespace

// ---- Module state ---------------------------------------------------------

Tessarix_ILogSystem ILogSystem;

// ---- Public interface ----------------------------------------------------

// Creates a log that writes nothing until Init turns it on.
Tessarix_ILogSystem::Tessarix_ILogSystem() : IInternal(new scInternalLogSystem) {}

// Turns the log off and frees its record.
Tessarix_ILogSystem::~Tessarix_ILogSystem() {
  tsx::platform::ReleaseFile(IInternal->heldFile);
  IInternal->state = 0;
  IInternal->level = 0;
  delete IInternal;
  IInternal = nullptr;
}

// Configures file, mode and level, and writes the banner for the file modes.
void Tessarix_ILogSystem::Init(const char* fileName, char mode, char level, const char* title,
                               const char* subtitle, const char* subtitleDetail, const char* note) {
  scInternalLogSystem& log = *IInternal;
  log.level = ClampLevel(static_cast<signed char>(level));
  const signed char requestedMode = static_cast<signed char>(mode);
  if (!SettleModeWithoutFile(log, requestedMode)) {
    if (log.mode == scInternalLogSystem::kOff || log.mode == scInternalLogSystem::kConsole) {
      tsx::platform::ReleaseFile(log.heldFile);  // the log writes no file now
      log.heldFile = -1;
    }
    return;
  }
  if (!CreateLogFile(log, fileName)) return;

  log.mode = scInternalLogSystem::kFile;  // the banner goes to the file only
  log.state = 1;
  const std::time_t now = std::time(nullptr);
  WriteBanner(*this, title, subtitle, subtitleDetail, note);
  if (requestedMode == scInternalLogSystem::kFileAndConsole) log.mode = scInternalLogSystem::kFileAndConsole;
  WriteStartLine(*this, log, now);
}

// Writes one message when the log is on and its level passes.
void Tessarix_ILogSystem::Msg(char level, const char* format, ...) {
  if (!IInternal) return;  // a thread still writing while the program ends
  scInternalLogSystem& log = *IInternal;
  if (log.state != 1 || log.mode == scInternalLogSystem::kOff) return;
  if (static_cast<signed char>(level) > log.level) return;
  if (!format) return;

  const bool toConsole = log.mode == scInternalLogSystem::kConsole || log.mode == scInternalLogSystem::kFileAndConsole;
  const bool toFile = log.mode == scInternalLogSystem::kFile || log.mode == scInternalLogSystem::kFileAndConsole;

  if (toConsole) {
    va_list values;
    va_start(values, format);
    std::vprintf(format, values);
    va_end(values);
    std::fflush(stdout);
  }
  if (!toFile) return;

  // Each call opens its own stream, so threads writing to one log never share one.
  std::FILE* const stream = std::fopen(log.fileName, "at");
  if (!stream) return;
  if (log.showTime) {
    const Uint32 sinceStart = log.stampClock ? log.stampClock() - log.stampOrigin : tsx::clock::Ticks() - Tessarix.iStartTime;
    std::fprintf(stream, msg::kTimeStamp, sinceStart / 1000.0);
  }
  va_list values;
  va_start(values, format);
  std::vfprintf(stream, format, values);
  va_end(values);
  std::fclose(stream);
}

// Turns the file's time stamps on (non-zero) or off.
void Tessarix_ILogSystem::ShowTime(char on) { IInternal->showTime = on ? 1 : 0; }

// The file the log writes ("" when it writes none); a numbered name when the asked-for one
// was held by another log.
const char* Tessarix_ILogSystem::GetFileName() {
  const scInternalLogSystem& log = *IInternal;
  const bool toFile = log.state == 1 && (log.mode == scInternalLogSystem::kFile || log.mode == scInternalLogSystem::kFileAndConsole);
  return toFile ? log.fileName : "";
}

// 1 while the log is active, else 0.
unsigned char Tessarix_ILogSystem::GetState() { return IInternal->state; }
