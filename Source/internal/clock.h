// clock.h - the one door through which the library reads time.
//
// The frame loop, the time system, the log's time stamps and the animations all
// ask Ticks() for the millisecond clock and call Delay() to sleep. By default both
// go to SDL; a test installs its own source and drives time exactly.
//
// While the engine draws a frame it holds a FrameScope: FrameTicks() then answers the
// time the frame began, so every sprite of one frame animates from the same instant and
// a thousand draws cost one clock read instead of a thousand.

#pragma once

#include <SDL/SDL.h>

namespace tsx::clock {

using TickSource = Uint32 (*)(void* context);
using DelaySink = void (*)(void* context, Uint32 milliseconds);
using PreciseSource = Uint64 (*)(void* context);

// The millisecond clock (SDL_GetTicks unless a source is installed).
Uint32 Ticks();

// Sleeps that many milliseconds (SDL_Delay unless a sink is installed).
void Delay(Uint32 milliseconds);

// Installs a clock source and delay sink; null for either restores SDL's.
void Install(TickSource ticks, DelaySink delay, void* context);

// Microseconds of real time, for measuring how long code takes (the profiler): a steady
// clock unless a test installs its own. A game's clock source (headless, replays) does not
// change it, so measurements stay real however the game clock runs.
Uint64 PreciseMicroseconds();
// Installs the source of PreciseMicroseconds; null restores the steady clock.
void InstallPrecise(PreciseSource source, void* context);

// What is installed now (null members: SDL's), so a stand-in can put it back afterwards.
struct Installation {
  TickSource ticks;
  DelaySink delay;
  void* context;
  PreciseSource precise;
  void* preciseContext;
};
Installation Installed();

// Whether a frame is being drawn, and when it began (kept by FrameScope).
extern bool frameOpen;
extern Uint32 frameTicks;

// The time the frame being drawn began, or Ticks() when no frame is being drawn.
inline Uint32 FrameTicks() { return frameOpen ? frameTicks : Ticks(); }

// Marks a frame being drawn for as long as it lives; scopes may nest.
class FrameScope {
 public:
  FrameScope();
  ~FrameScope();
  FrameScope(const FrameScope&) = delete;
  FrameScope& operator=(const FrameScope&) = delete;

 private:
  bool wasOpen_;
  Uint32 outerTicks_;
};

}  // namespace tsx::clock
