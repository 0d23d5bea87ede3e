// log.h - the log's private record.

#pragma once

#include <SDL/SDL_types.h>

#include <memory>

#include "profiler.h"

struct scInternalLogSystem {
  static constexpr int kFileNameSize = 80;
  enum Mode : signed char { kOff = 0, kFile = 2, kFileAndConsole = 4, kConsole = 8 };

  unsigned char state = 0;
  signed char level = 0;
  signed char mode = kOff;
  char fileName[kFileNameSize] = {};
  unsigned char showTime = 0;
  // The clock of the time stamps and its reading at time 0 (null: the library's clock,
  // from the engine's start).
  Uint32 (*stampClock)() = nullptr;
  Uint32 stampOrigin = 0;
  int heldFile = -1;  // keeps the file from other logs while this one writes it (-1: none)
  std::unique_ptr<scInternalProfiler> profiler;  // null until the first ProfileBegin
};
