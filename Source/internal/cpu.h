// cpu.h - the processor detection the engine runs as the first step of Init.

#pragma once

namespace tsx::cpu {

// Detects the processor, logs it, demands MMX and selects the copy routine.
// Returns false when the engine cannot start on this processor.
bool DetectAndSelectCopyPath();

}  // namespace tsx::cpu
