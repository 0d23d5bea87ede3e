// tessarix/time.h - frame rates of the frame loop and the frame statistics.
//
// ITimeSystem->Init(0);
// ITimeSystem->SetRate(0, 20);               // draw as often as possible, 20 logic frames a second
// printf("%.1f fps\n", ITimeSystem->GetRFR());
// ITimeSystem->Info();                       // the statistics into the log

#ifndef TESSARIX_TIME_H
#define TESSARIX_TIME_H

#include <SDL/SDL.h>

/// @file
/// The time system `ITimeSystem`: the rates the frame loop keeps and its statistics.

struct scInternalTimer;

/// The frame rates of the frame loop and the frame statistics. RFR is the render frame rate,
/// LFR the logic frame rate, each in frames per second, 0 for unlimited. One instance,
/// behind ::ITimeSystem, made by Tessarix.Init and deleted by Tessarix.Quit. Main thread
/// only. Until Init(0) succeeds every getter answers its failure value (-1 or -1.0).
class Tessarix_ITimeSystem {
 public:
  /// Made by Tessarix.Init, not initialised.
  Tessarix_ITimeSystem();
  /// Deleted by Tessarix.Quit.
  ~Tessarix_ITimeSystem();
  /// Not copyable: there is one time system.
  Tessarix_ITimeSystem(const Tessarix_ITimeSystem&) = delete;
  /// Not copyable: there is one time system.
  Tessarix_ITimeSystem& operator=(const Tessarix_ITimeSystem&) = delete;

  /// Mode 0 clears every counter and sets both rates to unlimited; it initialises the time
  /// system when SDL's timer runs (SDL_INIT_TIMER), else logs a warning and leaves it as it
  /// was. Mode 1 (what Tessarix.CleanUp calls) restarts the statistics of an initialised
  /// time system and keeps its rates; other modes do nothing. Call Init(0) after
  /// Tessarix.Init and before the first Tessarix.Update.
  void Init(int mode);
  /// Sets the desired render rate @p rfr (capped at 120) and logic rate @p lfr (capped at
  /// 200), 0 meaning unlimited; until measurements arrive the getters report these. A
  /// limited render rate on a double-buffered screen logs a warning (the rate is still set).
  /// Does nothing before Init(0).
  void SetRate(unsigned int rfr, unsigned int lfr);
  /// Logs the running time, frame totals and rates at level 2.
  void Info();
  /// The desired logic rate, 0 unlimited; -1 before Init(0).
  int GetDesiredLFR();
  /// The desired render rate, 0 unlimited; -1 before Init(0).
  int GetDesiredRFR();
  /// Frames rendered in the last full measuring second (at least 1000 ms long); -1 before Init(0).
  int GetCurrentRFR();
  /// Logic frames run in the last full measuring second; -1 before Init(0).
  int GetCurrentLFR();
  /// Rendered frames per second on average since the first Update, refreshed every 250 ms;
  /// -1.0 before Init(0).
  float GetRFR();
  /// Logic frames per second on average since the first Update; -1.0 before Init(0).
  float GetLFR();
  /// Frames rendered since Init(0); -1 before.
  int GetRenderedFrames();
  /// Logic frames run since Init(0); -1 before.
  int GetLogicFrames();
  /// Seconds since the first Update after Init(0), read from the clock now (at least
  /// 0.001); -1.0 before Init(0).
  float GetSeconds();
  /// The library's clock in milliseconds (SDL_GetTicks, or the game's clock source); -1
  /// before Init(0).
  int GetTime();

  /// The time system's private record; not for games.
  scInternalTimer* IInternal;

 private:
  friend class Tessarix_Main;
  void Update();
  void IncLF();
  void IncRF();
};

/// The time system, created by Tessarix.Init, deleted by Tessarix.Quit; main thread only.
extern Tessarix_ITimeSystem* ITimeSystem;

#endif  // TESSARIX_TIME_H
