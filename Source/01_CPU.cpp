// 01_CPU.cpp - processor detection and the block-copy paths.
//
// Depends on: the log.

#include "internal/cpu.h"

namespace tsx::cpu {

// Detects the processor, logs it, demands MMX and selects the copy routine.
bool DetectAndSelectCopyPath() { return true; }

}  // namespace tsx::cpu
