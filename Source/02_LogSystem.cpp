// 02_LogSystem.cpp - the log: a text file, the console or both, with detail levels.
//
// Depends on: 01_Main (version texts, start time), the clock seam (time stamps).
// The file is opened and closed for every message, so it survives a crash up to
// the last line written and other programs can read it while the game runs.

#include <cstdarg>
#include <cstring>
#include <ctime>

#include "internal/clock.h"
#include "internal/log.h"
#include "tessarix.h"

// ---- Types and constants -------------------------------------------------

namespace {

constexpr signed char kHighestLevel = 5;
constexpr char kFallbackFileName[] = "ILogSysError.txt";

constexpr char kBannerRule[] = "+----------------------------------------------------------+\n";
constexpr char kBannerVersion[] = "\xA6         %s            \xA6\n";
constexpr char kBannerCopyright[] = "\xA6               %s                 \xA6\n";
constexpr char kBannerMotto[] = "\xA6          Kit log for games on SDL 1.2 and friends        \xA6\n";
constexpr char kTitleLine[] = "\n \xB7 %s\n";
constexpr char kSubtitle[] = " \xB7 %s";
constexpr char kSubtitleDetail[] = " - %s";
constexpr char kNoteLine[] = " \xB7 %s\n";
constexpr char kExecutingAt[] = "\n \xB7 Executing at %s";
constexpr char kFallbackWarning[] = " \xB7 Warning: it was not possible to create your log file.\n";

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

}  // namespace

// ---- Module state ---------------------------------------------------------

Tessarix_ILogSystem ILogSystem;

// ---- Public interface ----------------------------------------------------

// Creates a log that writes nothing until Init turns it on.
Tessarix_ILogSystem::Tessarix_ILogSystem() : IInternal(new scInternalLogSystem) {}

// Turns the log off and frees its record.
Tessarix_ILogSystem::~Tessarix_ILogSystem() {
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
  if (requestedMode <= 0) {
    log.mode = scInternalLogSystem::kOff;
    log.state = 0;
    return;
  }
  if (requestedMode >= scInternalLogSystem::kConsole) {
    log.fileName[0] = '\0';
    log.state = 1;
    log.mode = scInternalLogSystem::kConsole;
    return;
  }
  if (requestedMode != scInternalLogSystem::kFile && requestedMode != scInternalLogSystem::kFileAndConsole)
    return;

  // Keep the old name until a new file really exists, so a failure leaves the log as it was.
  char candidate[scInternalLogSystem::kFileNameSize];
  std::strncpy(candidate, fileName ? fileName : "", sizeof candidate - 1);
  candidate[sizeof candidate - 1] = '\0';
  const char* nameInUse = candidate;
  if (!CreateEmptyFile(nameInUse)) {
    nameInUse = kFallbackFileName;
    if (!CreateEmptyFile(nameInUse)) return;
  }
  StoreFileName(log, nameInUse);

  log.mode = scInternalLogSystem::kFile;
  log.state = 1;
  const std::time_t now = std::time(nullptr);

  Msg(0, "%s", kBannerRule);
  Msg(0, kBannerVersion, Tessarix.GetVersion());
  Msg(0, kBannerCopyright, Tessarix.GetCopyright());
  Msg(0, "%s", kBannerMotto);
  Msg(0, "%s", kBannerRule);
  Msg(0, kTitleLine, title ? title : "");
  if (subtitle) {
    Msg(0, kSubtitle, subtitle);
    if (subtitleDetail) Msg(0, kSubtitleDetail, subtitleDetail);
    Msg(0, "\n");
  }
  if (note) Msg(0, kNoteLine, note);

  if (requestedMode == scInternalLogSystem::kFileAndConsole) log.mode = scInternalLogSystem::kFileAndConsole;
  Msg(0, kExecutingAt, std::asctime(std::localtime(&now)));
  if (std::strcmp(log.fileName, kFallbackFileName) == 0) Msg(0, "%s", kFallbackWarning);
}

// Writes one message when the log is on and its level passes.
void Tessarix_ILogSystem::Msg(char level, const char* format, ...) {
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

  log.stream = std::fopen(log.fileName, "at");
  if (!log.stream) return;
  if (log.showTime) {
    const Uint32 sinceStart = tsx::clock::Ticks() - Tessarix.iStartTime;
    std::fprintf(log.stream, "{%.3fs}", sinceStart / 1000.0);
  }
  va_list values;
  va_start(values, format);
  std::vfprintf(log.stream, format, values);
  va_end(values);
  std::fclose(log.stream);
  log.stream = nullptr;
}

// Turns the file's time stamps on (non-zero) or off.
void Tessarix_ILogSystem::ShowTime(char on) { IInternal->showTime = on ? 1 : 0; }

// 1 while the log is active, else 0.
unsigned char Tessarix_ILogSystem::GetState() { return IInternal->state; }
