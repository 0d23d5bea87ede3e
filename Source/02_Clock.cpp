// 02_Clock.cpp - the library's clock seam: SDL's tick count, or a source a test installs.
//
// Depends on: SDL timer.

#include "internal/clock.h"

#include <chrono>

namespace tsx::clock {

// ---- Module state ---------------------------------------------------------

namespace {
TickSource installedTicks = nullptr;
DelaySink installedDelay = nullptr;
void* installedContext = nullptr;
PreciseSource installedPrecise = nullptr;
void* preciseContext = nullptr;
}  // namespace

bool frameOpen = false;
Uint32 frameTicks = 0;

// ---- Public interface ----------------------------------------------------

// The millisecond clock (SDL_GetTicks unless a source is installed).
Uint32 Ticks() { return installedTicks ? installedTicks(installedContext) : SDL_GetTicks(); }

// Sleeps that many milliseconds (SDL_Delay unless a sink is installed).
void Delay(Uint32 milliseconds) {
  if (installedDelay) installedDelay(installedContext, milliseconds);
  else SDL_Delay(milliseconds);
}

// Installs a clock source and delay sink; null for either restores SDL's.
void Install(TickSource ticks, DelaySink delay, void* context) {
  installedTicks = ticks;
  installedDelay = delay;
  installedContext = context;
}

// Microseconds of real time (a steady clock unless a test installs its own source).
Uint64 PreciseMicroseconds() {
  if (installedPrecise) return installedPrecise(preciseContext);
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<Uint64>(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
}

// Installs the source of PreciseMicroseconds; null restores the steady clock.
void InstallPrecise(PreciseSource source, void* context) {
  installedPrecise = source;
  preciseContext = source ? context : nullptr;
}

// What is installed now (null members: SDL's and the steady clock).
Installation Installed() {
  return {installedTicks, installedDelay, installedContext, installedPrecise, preciseContext};
}

// Opens a frame at the current time, remembering any frame around it.
FrameScope::FrameScope() : wasOpen_(frameOpen), outerTicks_(frameTicks) {
  frameTicks = Ticks();
  frameOpen = true;
}

// Closes the frame and gives the one around it back.
FrameScope::~FrameScope() {
  frameOpen = wasOpen_;
  frameTicks = outerTicks_;
}

}  // namespace tsx::clock
