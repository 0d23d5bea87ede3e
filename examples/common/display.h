// display.h - what the window examples share: whether a window may be opened, and the
// message when none can. Header only; each example's CMakeLists adds this directory.

#pragma once

#include <cstdio>
#include <cstdlib>

// True when a window may be opened: a video driver was named, or DISPLAY names an X
// display, to which SDL is then held (a display it cannot reach fails SDL's start instead
// of falling back to a text-mode driver that takes over the terminal).
inline bool WindowDriverChosen() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && *driver) return true;
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  setenv("SDL_VIDEODRIVER", "x11", 1);
  return true;
}

// Says that no display can be reached and how to run without one.
inline void SayNoDisplay(const char* program, const char* headless) {
  const char* display = std::getenv("DISPLAY");
  if (display && *display)
    std::fprintf(stderr, "%s: the display '%s' cannot be reached, so no window can be opened.\n", program, display);
  else
    std::fprintf(stderr, "%s: no display found (DISPLAY is not set), so no window can be opened.\n", program);
  std::fprintf(stderr, "To run headless: %s\n", headless);
}
