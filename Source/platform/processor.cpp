// processor.cpp - the processor identification of processor.h for x86 and the empty answer elsewhere.

#include "processor.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define TSX_X86 1
#else
#define TSX_X86 0
#endif

namespace tsx::platform {

#if TSX_X86

namespace {
constexpr unsigned long long kIdFlag = 1ull << 21;
}  // namespace

// True when the ID bit (bit 21) of the flags register can be changed, i.e. CPUID exists.
bool CpuIdFlagToggles() {
  const auto original = __readeflags();
  __writeeflags(original ^ kIdFlag);
  const auto changed = __readeflags();
  __writeeflags(original);
  return ((original ^ changed) & kIdFlag) != 0;
}

// Runs CPUID for that leaf (subleaf 0); all zero where there is no CPUID.
CpuIdRegisters CpuId(std::uint32_t leaf) {
  CpuIdRegisters registers;
  if (!CpuIdFlagToggles()) return registers;
  unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
  __cpuid_count(leaf, 0, eax, ebx, ecx, edx);
  registers.eax = eax;
  registers.ebx = ebx;
  registers.ecx = ecx;
  registers.edx = edx;
  return registers;
}

#else

// True when the ID bit (bit 21) of the flags register can be changed, i.e. CPUID exists.
bool CpuIdFlagToggles() { return false; }

// Runs CPUID for that leaf (subleaf 0); all zero where there is no CPUID.
CpuIdRegisters CpuId(std::uint32_t) { return {}; }

#endif

}  // namespace tsx::platform
