// 02_TimeSystem.cpp - the frame rates of the frame loop and the frame statistics.
//
// Depends on: the clock seam, the engine's screen (double-buffer warning), the log.

#include "internal/clock.h"
#include "internal/main.h"
#include "internal/timer.h"
#include "tessarix/core.h"
#include "tessarix/log.h"
#include "tessarix/time.h"

// ---- Types and constants -------------------------------------------------

namespace {

constexpr Uint32 kHighestRFR = 120;
constexpr Uint32 kHighestLFR = 200;
constexpr Uint32 kAveragesRefreshMs = 250;
constexpr Uint32 kMeasuringSecondMs = 1000;

// Log texts, one per message, grouped by level.
namespace msg {
// Level 0.
constexpr char kNoTimer[] = " \xB7 [ITimeSystem->Init()] Warning: SDL_INIT_TIMER was not initialized.\n";
constexpr char kDoubleBuffer[] =
    " \xB7 [ITimeSystem->SetRate(%d,%d)] Warning: doublebuffer screen detected. Use 0 for RFR to get the smoothest "
    "animation.\n";
// Level 2: the report of Info.
constexpr char kInfoTitle[] = "\n \xB7 Timer information:\n";
constexpr char kInfoNotInitialised[] = "      -> ITimeSystem was not initialized.\n";
constexpr char kInfoExecution[] = "      -> Execution time: %.2fs (%d ticks)\n";
constexpr char kInfoTotals[] = "      -> Total Logic Frames: %d - Total Rendering Frames: %d\n";
constexpr char kInfoRenderDesired[] = "      -> Rendering Frame Rate: Desired %d - Last second %d - Average %.2f.\n";
constexpr char kInfoRenderUnlimited[] = "      -> Rendering Frame Rate: Unlimited - Last second %d - Average %.2f.\n";
constexpr char kInfoLogicDesired[] = "      -> Logic Frame Rate: Desired %d - Last second %d - Average %.2f\n";
constexpr char kInfoLogicUnlimited[] = "      -> Logic Frame Rate: Unlimited - Last second %d - Average %.2f.\n";
// Level 5.
constexpr char kLifecycle[] = " \xB7 [ITimeSystem] %s\n";  // with the shared created/deleted text
}  // namespace msg

// ---- Internal helpers ----------------------------------------------------

// Seconds between two clock samples, taking 1 ms when they are equal.
float SecondsBetween(Uint32 from, Uint32 to) {
  const Uint32 elapsed = to - from;
  return (elapsed == 0 ? 1u : elapsed) / 1000.0f;
}

}  // namespace

// ---- Public interface ----------------------------------------------------

// Creates the time system, not yet initialised.
Tessarix_ITimeSystem::Tessarix_ITimeSystem() : IInternal(new scInternalTimer) {
  ILogSystem.Msg(5, msg::kLifecycle, tsx::text::kInterfaceCreated);
}

// Frees the time system.
Tessarix_ITimeSystem::~Tessarix_ITimeSystem() {
  IInternal->initialised = 0;
  delete IInternal;
  IInternal = nullptr;
  ILogSystem.Msg(5, msg::kLifecycle, tsx::text::kInterfaceDeleted);
}

// Mode 0 resets every statistic and rate and starts the system when SDL's timer runs.
// Mode 1 (the engine's CleanUp) restarts the statistics of a running system but keeps
// its desired rates; other modes change nothing.
void Tessarix_ITimeSystem::Init(int mode) {
  scInternalTimer& timer = *IInternal;
  if (mode == 0) {
    const Uint8 wasInitialised = timer.initialised;
    timer = scInternalTimer{};
    timer.initialised = wasInitialised;
    if (!SDL_WasInit(SDL_INIT_TIMER)) {
      ILogSystem.Msg(0, msg::kNoTimer);
      return;
    }
    timer.initialised = 1;
    return;
  }
  if (mode == 1 && timer.initialised) {
    scInternalTimer restarted{};
    restarted.initialised = 1;
    restarted.desiredRFR = restarted.currentRFR = timer.desiredRFR;
    restarted.desiredLFR = restarted.currentLFR = timer.desiredLFR;
    restarted.averageRFR = static_cast<float>(timer.desiredRFR);
    restarted.averageLFR = static_cast<float>(timer.desiredLFR);
    timer = restarted;
  }
}

// Sets the desired render and logic rates (0 unlimited); readers see them until measured.
void Tessarix_ITimeSystem::SetRate(unsigned int rfr, unsigned int lfr) {
  scInternalTimer& timer = *IInternal;
  if (!timer.initialised) return;
  if (rfr != 0) {
    if (rfr > kHighestRFR) rfr = kHighestRFR;
    if (Tessarix.screen && (Tessarix.screen->flags & SDL_DOUBLEBUF))
      ILogSystem.Msg(0, msg::kDoubleBuffer, rfr, lfr);
  }
  timer.desiredRFR = timer.currentRFR = rfr;
  timer.averageRFR = static_cast<float>(rfr);
  if (lfr > kHighestLFR) lfr = kHighestLFR;
  timer.desiredLFR = timer.currentLFR = lfr;
  timer.averageLFR = static_cast<float>(lfr);
}

// Logs the timer report at level 2.
void Tessarix_ITimeSystem::Info() {
  const scInternalTimer& timer = *IInternal;
  ILogSystem.Msg(2, msg::kInfoTitle);
  if (!timer.initialised) {
    ILogSystem.Msg(2, msg::kInfoNotInitialised);
    return;
  }
  ILogSystem.Msg(2, msg::kInfoExecution, timer.seconds, timer.now);
  ILogSystem.Msg(2, msg::kInfoTotals, timer.logicFrames, timer.renderedFrames);
  if (timer.desiredRFR)
    ILogSystem.Msg(2, msg::kInfoRenderDesired, timer.desiredRFR, timer.currentRFR, timer.averageRFR);
  else
    ILogSystem.Msg(2, msg::kInfoRenderUnlimited, timer.currentRFR, timer.averageRFR);
  if (timer.desiredLFR)
    ILogSystem.Msg(2, msg::kInfoLogicDesired, timer.desiredLFR, timer.currentLFR, timer.averageLFR);
  else
    ILogSystem.Msg(2, msg::kInfoLogicUnlimited, timer.currentLFR, timer.averageLFR);
}

// Desired logic rate, 0 unlimited, -1 when not initialised.
int Tessarix_ITimeSystem::GetDesiredLFR() { return IInternal->initialised ? int(IInternal->desiredLFR) : -1; }
// Desired render rate, 0 unlimited, -1 when not initialised.
int Tessarix_ITimeSystem::GetDesiredRFR() { return IInternal->initialised ? int(IInternal->desiredRFR) : -1; }
// Frames rendered in the last full measuring second.
int Tessarix_ITimeSystem::GetCurrentRFR() { return IInternal->initialised ? int(IInternal->currentRFR) : -1; }
// Logic frames run in the last full measuring second.
int Tessarix_ITimeSystem::GetCurrentLFR() { return IInternal->initialised ? int(IInternal->currentLFR) : -1; }
// Average render rate since start.
float Tessarix_ITimeSystem::GetRFR() { return IInternal->initialised ? IInternal->averageRFR : -1.0f; }
// Average logic rate since start.
float Tessarix_ITimeSystem::GetLFR() { return IInternal->initialised ? IInternal->averageLFR : -1.0f; }
// Total rendered frames since Init.
int Tessarix_ITimeSystem::GetRenderedFrames() { return IInternal->initialised ? int(IInternal->renderedFrames) : -1; }
// Total logic frames since Init.
int Tessarix_ITimeSystem::GetLogicFrames() { return IInternal->initialised ? int(IInternal->logicFrames) : -1; }

// Seconds since the first Update after Init, read from the clock now.
float Tessarix_ITimeSystem::GetSeconds() {
  if (!IInternal->initialised) return -1.0f;
  return SecondsBetween(IInternal->start, tsx::clock::Ticks());
}

// The millisecond clock.
int Tessarix_ITimeSystem::GetTime() { return IInternal->initialised ? int(tsx::clock::Ticks()) : -1; }

// Statistics step, once per engine Update: averages every 250 ms, rates every second.
void Tessarix_ITimeSystem::Update() {
  scInternalTimer& timer = *IInternal;
  if (!timer.initialised) return;
  const Uint32 clockNow = tsx::clock::Ticks();
  if (timer.start == 0) {
    // The first step only marks the start; both measuring periods begin there.
    timer.start = clockNow;
    timer.lastAveragesRefresh = clockNow;
    timer.lastSecondRoll = clockNow;
    return;
  }
  timer.now = clockNow;

  if (timer.now - timer.lastAveragesRefresh > kAveragesRefreshMs) {
    timer.lastAveragesRefresh = timer.now;
    timer.seconds = SecondsBetween(timer.start, timer.now);
    timer.averageRFR = timer.renderedFrames / timer.seconds;
    timer.averageLFR = timer.logicFrames / timer.seconds;
  }
  if (timer.now - timer.lastSecondRoll > kMeasuringSecondMs) {
    timer.lastSecondRoll = timer.now;
    timer.currentRFR = timer.renderedThisSecond;
    timer.currentLFR = timer.logicThisSecond;
    timer.renderedThisSecond = 0;
    timer.logicThisSecond = 0;
  }
}

// Counts one logic frame.
void Tessarix_ITimeSystem::IncLF() {
  if (!IInternal->initialised) return;
  ++IInternal->logicFrames;
  ++IInternal->logicThisSecond;
}

// Counts one rendered frame.
void Tessarix_ITimeSystem::IncRF() {
  if (!IInternal->initialised) return;
  ++IInternal->renderedFrames;
  ++IInternal->renderedThisSecond;
}
