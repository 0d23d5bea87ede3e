// tessarix/cpu.h - processor detection and the block-copy path chosen for it.
//
// char vendor[13];
// if (CPU_haveCPUID() && CPU_GetString(vendor) > 0) printf("%s\n", vendor);
// SelectCPUCore(0);                          // force the plain copy path
// Tessarix_memcpy(destination, source, bytes);

#ifndef TESSARIX_CPU_H
#define TESSARIX_CPU_H

#include <SDL/SDL.h>
#include <cstddef>

/// @file
/// Processor detection and the block-copy routine chosen for the processor.

/// A block-copy routine: destination, source, byte count. Callers ignore the result.
typedef void* (*Tessarix_CopyFunction)(void* destination, const void* source, size_t count);

/// The block-copy routine selected for this processor (memcpy until Tessarix.Init selects
/// one). Any thread may call it; select a path only on the main thread before other threads
/// run. Some paths store past the cache without a fence: hand the copied bytes to another
/// thread through a lock (which orders them), not through a bare atomic flag.
extern Tessarix_CopyFunction Tessarix_memcpy;

extern "C" {
/// Points Tessarix_memcpy at the routine of a copy path (0 to 19) and logs it; false when
/// the number is not a path (8, 9 and numbers outside 0 to 19), leaving the routine as it was.
bool SelectCPUCore(int path);
/// 1 when the processor has the CPUID instruction, else 0. Any thread.
int CPU_haveCPUID(void);
/// The processor signature (EAX of CPUID leaf 1), 0 when leaf 1 does not exist. Any thread.
int CPU_getCPUIDFamily(void);
/// Writes the 12-character vendor text and a terminator into a buffer of at least 13 bytes;
/// returns the highest standard CPUID leaf, 0 when it is below 1. Any thread.
int CPU_GetString(char* buffer);
}


#endif  // TESSARIX_CPU_H
