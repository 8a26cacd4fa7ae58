#pragma once

#include <cstdint>

// Processor information, filled by kovCpuInit.
inline constexpr uint32_t KOV_CPU_SSE2 = 1; // bit of kovCpuFlags()

void kovCpuInit();
// At least 1; 1 until kovCpuInit has run.
uint32_t kovCpuCount();
uint32_t kovCpuFlags();
