// cpu.h - the processor detection the engine runs as the first step of Init.

#pragma once

#include <string>

namespace tsx::cpu {

// What the detection learnt: the log text naming the processor and the copy path for it.
struct ProcessorIdentity {
  std::string description;  // the processor line up to its name, without the MMX part
  int path;
};

// Names the processor of that vendor text and signature (EAX of CPUID leaf 1) and picks
// its copy path from the AMD and Intel tables.
ProcessorIdentity IdentifyProcessor(const char* vendor, int signature);

// Detects the processor, logs it, demands MMX and selects the copy routine.
// Returns false when the engine cannot start on this processor.
bool DetectAndSelectCopyPath();

}  // namespace tsx::cpu
