// tessarix/log.h - the log: file, console or both, with detail levels.
//
// ILogSystem.Init("mygame.log", 1, 5, "My game", "v1.0", "", "");   // before Tessarix.Init
// ILogSystem.Msg(0, " \xB7 [MyGame] Info: level %d loaded.\n", level);
// ILogSystem.ShowTime(1);                    // stamp lines with the milliseconds since start

#ifndef TESSARIX_LOG_H
#define TESSARIX_LOG_H

#include <SDL/SDL.h>

struct scInternalLogSystem;

// The log: file, console or both, with detail levels 0 (essential) to 5 (trace).
class Tessarix_ILogSystem {
 public:
  Tessarix_ILogSystem();
  ~Tessarix_ILogSystem();
  Tessarix_ILogSystem(const Tessarix_ILogSystem&) = delete;
  Tessarix_ILogSystem& operator=(const Tessarix_ILogSystem&) = delete;

  void Init(const char* fileName, char mode, char level, const char* title,
            const char* subtitle, const char* subtitleDetail, const char* note);
  // Writes one message when the log is on and the level passes; safe to call from several
  // threads (their lines may interleave).
  void Msg(char level, const char* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 3, 4)))
#endif
      ;
  void ShowTime(char on);
  unsigned char GetState();
  // The file the log writes, "" when none. While another log (another running copy of the
  // game, say) holds the asked-for name, Init writes "name-2.ext" and so on instead.
  const char* GetFileName();

  // ---- profiler (02_Profiler.cpp) ----
  // Brackets a section of code by name; sections nest. Up to 50 names per table.
  //   ILogSystem.ProfileBegin("frame");  ...  ILogSystem.ProfileEnd("frame");
  //   ILogSystem.ProfileShow();          // now and then: the table of shares into the log
  void ProfileBegin(const char* name);
  void ProfileEnd(const char* name);
  // Writes every section seen since the last show with its own share of the time (without
  // its nested sections): smoothed average, minimum and maximum, and how often it ran.
  void ProfileShow();
  // ---- end of profiler ----

  scInternalLogSystem* IInternal;
};


// The log object, alive as long as the library; a game may start it before Tessarix.Init.
extern Tessarix_ILogSystem ILogSystem;

#endif  // TESSARIX_LOG_H
