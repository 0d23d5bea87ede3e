// profiler.h - the profiler's tables, which the log object creates on the first ProfileBegin.
//
// Times are kept as microseconds of real time (tsx::clock::PreciseMicroseconds, not the
// game's clock, so that headless and replayed games measure too) and turned into percents
// only for the table, so a game that has run for days measures as finely as a new one.

#pragma once

#include <SDL/SDL.h>

struct scInternalProfiler {
  static constexpr int kMaxSections = 50;
  static constexpr int kNameSize = 256;  // at most 255 characters and the terminator

  // A section seen since the last show. Its name is in sampleNames under the same index,
  // so the records that every begin and end scans stay small and close together.
  struct Sample {
    bool valid = false;
    int instances = 0;  // begins since the last show
    int open = 0;       // begins minus ends
    Uint32 nameHash = 0;
    int nameLength = 0;
    Uint64 start = 0;        // µs clock at the last begin
    Uint64 accumulated = 0;  // microseconds inside the section
    Uint64 children = 0;     // microseconds inside sections nested in it
    int parents = 0;         // how many other sections were open when it last ended
  };

  // The smoothed figures of one section name, kept across shows (percent of the frame).
  struct History {
    bool valid = false;
    char name[kNameSize] = {};
    float average = 0.0f, minimum = 0.0f, maximum = 0.0f;
  };

  Sample samples[kMaxSections];
  char sampleNames[kMaxSections][kNameSize] = {};
  int samplesInUse = 0;   // records 0 .. samplesInUse-1 are valid
  int openList[kMaxSections] = {};  // indexes of the samples whose open count is above 0
  int openSections = 0;              // how many openList holds
  int lastFound = 0;      // the sample the last begin or end named, tried first
  History history[kMaxSections];
  int historyInUse = 0;
  bool fullWarningGiven = false;
  Uint64 frameStart = 0;  // µs clock when the profiler started or the last show ended
  Uint64 frameEnd = 0;    // µs clock when the current show began
};
