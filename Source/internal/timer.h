// timer.h - the time system's private record.

#pragma once

#include <SDL/SDL.h>

// Keeps the time system's counters in one record: start and current times, rendered and logic
// frame totals and per-second counts, current, average and desired RFR and LFR, and their refresh
// times.
struct scInternalTimer {
  Uint8 initialised = 0;
  Uint32 now = 0;
  Uint32 start = 0;
  Uint32 renderedFrames = 0;
  Uint32 logicFrames = 0;
  Uint32 currentRFR = 0;
  Uint32 currentLFR = 0;
  float averageRFR = 0.0f;
  float averageLFR = 0.0f;
  float seconds = 0.0f;
  Uint32 desiredRFR = 0;
  Uint32 desiredLFR = 0;
  Uint32 renderedThisSecond = 0;
  Uint32 logicThisSecond = 0;
  Uint32 lastSecondRoll = 0;
  Uint32 lastAveragesRefresh = 0;
};
