// processor.h - raw access to the x86 processor identification (CPUID and the ID flag).
//
// On other processors both report nothing: the flag never toggles and every leaf reads 0.

#pragma once

#include <cstdint>

namespace tsx::platform {

// The four registers one CPUID leaf returns.
struct CpuIdRegisters {
  std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// True when the ID bit (bit 21) of the flags register can be changed, i.e. CPUID exists.
bool CpuIdFlagToggles();

// Runs CPUID for that leaf (subleaf 0); all zero where there is no CPUID.
CpuIdRegisters CpuId(std::uint32_t leaf);

}  // namespace tsx::platform
