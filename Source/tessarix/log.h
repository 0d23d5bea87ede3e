// tessarix/log.h - the log: file, console or both, with detail levels.
//
// ILogSystem.Init("mygame.log", 1, 5, "My game", "v1.0", "", "");   // before Tessarix.Init
// ILogSystem.Msg(0, " \xB7 [MyGame] Info: level %d loaded.\n", level);
// ILogSystem.ShowTime(1);                    // stamp lines with the milliseconds since start

#ifndef TESSARIX_LOG_H
#define TESSARIX_LOG_H

#include <SDL/SDL.h>

/// @file
/// The log object `ILogSystem` and its profiler.

struct scInternalLogSystem;

/// The log: file, console or both, with detail levels 0 (essential) to 5 (trace). The
/// library writes level 0 for start-up, shut-down and reports a game asks for, 2 for
/// warnings and failed operations, 5 for traces; levels 1, 3 and 4 are free for games.
/// The global ::ILogSystem is used from the main thread; a thread that logs much makes a
/// log object of its own (the network threads do). Texts are Windows-1252 bytes.
class Tessarix_ILogSystem {
 public:
  /// An idle log: nothing is written until Init turns it on.
  Tessarix_ILogSystem();
  /// Turns the log off and frees the profiler's tables.
  ~Tessarix_ILogSystem();
  /// Not copyable: each log object owns its file.
  Tessarix_ILogSystem(const Tessarix_ILogSystem&) = delete;
  /// Not copyable: each log object owns its file.
  Tessarix_ILogSystem& operator=(const Tessarix_ILogSystem&) = delete;

  /// Configures the log. @p mode: 0 (or below) off; 2 file; 4 file and console; 8 or
  /// above console only (no file, no banner); 1, 3, 5, 6, 7 change only the level. @p level:
  /// messages up to it are written, clamped to 0..5. With a file mode the file (name up to
  /// 79 characters) is created empty and gets a framed banner with @p title and, when not
  /// null, @p subtitle, @p subtitleDetail and @p note. When the file cannot be created the log
  /// goes to "ILogSysError.txt" instead; when that fails too the log stays as it was. The
  /// file is opened and closed for every message, so it survives a crash. May be called
  /// before Tessarix.Init, and again to switch file, mode or level.
  void Init(const char* fileName, char mode, char level, const char* title,
            const char* subtitle, const char* subtitleDetail, const char* note);
  /// Writes one printf-style message when the log is on and @p level is at most the
  /// configured level (a negative level always passes). Adds no newline: messages carry
  /// their own. Safe to call from several threads (their lines may interleave).
  void Msg(char level, const char* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 3, 4)))
#endif
      ;
  /// Non-zero stamps each message in the file with the seconds since Tessarix.Init,
  /// "{1.500s}"; the console copy is never stamped.
  void ShowTime(char on);
  /// 1 while the log is on, else 0.
  unsigned char GetState();
  /// The file the log writes, "" when none. While another log (another running copy of the
  /// game, say) holds the asked-for name, Init writes "name-2.ext" and so on instead.
  const char* GetFileName();

  // ---- profiler (02_Profiler.cpp) ----
  // Brackets a section of code by name; sections nest. Up to 50 names per table.
  //   ILogSystem.ProfileBegin("frame");  ...  ILogSystem.ProfileEnd("frame");
  //   ILogSystem.ProfileShow();          // now and then: the table of shares into the log

  /// Opens the profiler section of that name (up to 255 characters); sections nest. Up to 50
  /// names between two ProfileShow calls; more are not measured (one warning in the log).
  /// Main thread only.
  void ProfileBegin(const char* name);
  /// Closes the section of that name; a name that is not open logs a warning.
  void ProfileEnd(const char* name);
  /// Writes every section seen since the last show with its own share of the time (without
  /// its nested sections, so a section that only calls others shows near 0): Ave, Min and
  /// Max are percents of the real time since the last show (measured in microseconds on a
  /// steady clock, whatever clock the game runs on), smoothed; # is how often it ran. The
  /// table goes to the log at level 0; a new measuring frame starts.
  void ProfileShow();
  // ---- end of profiler ----

  /// The log's private record; not for games.
  scInternalLogSystem* IInternal;
};


/// The log object, alive as long as the library; a game may start it before Tessarix.Init.
extern Tessarix_ILogSystem ILogSystem;

#endif  // TESSARIX_LOG_H
