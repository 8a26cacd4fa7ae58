#pragma once

#include <cstdint>

// Processor information, filled by kovCpuInit.
inline constexpr uint32_t KOV_CPU_SSE2 = 1; // bit of kovCpuFlags()

void kovCpuInit();
// At least 1; 1 until kovCpuInit has run.
uint32_t kovCpuCount();
uint32_t kovCpuFlags();

// Tells the processor that the caller is spinning on a value another thread
// will change.
inline void kovCpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}
