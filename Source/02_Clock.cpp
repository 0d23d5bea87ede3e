// 02_Clock.cpp - the library's clock seam: SDL's tick count, or a source a test installs.
//
// Depends on: SDL timer.

#include "internal/clock.h"

namespace tsx::clock {

// ---- Module state ---------------------------------------------------------

namespace {
TickSource installedTicks = nullptr;
DelaySink installedDelay = nullptr;
void* installedContext = nullptr;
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

// What is installed now (null members: SDL's).
Installation Installed() { return {installedTicks, installedDelay, installedContext}; }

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
