/*
 * Records the processor count and the feature bits once at start-up, and hands them to any thread
 * afterwards. Each value is a single independent atomic word, so relaxed loads and stores are
 * enough. When sysconf fails or reports no processors, the count stays at 1.
 */
#include "base/kov/kovcpu.h"

#include <atomic>

#include <unistd.h>

namespace {

std::atomic<uint32_t> cpuCount{1};
std::atomic<uint32_t> cpuFlags{0};

} // namespace

void kovCpuInit()
{
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    cpuCount.store(online > 0 ? static_cast<uint32_t>(online) : 1u, std::memory_order_relaxed);
#if defined(__SSE2__)
    // Every x86-64 processor has SSE2, and the run-time library uses it.
    cpuFlags.store(KOV_CPU_SSE2, std::memory_order_relaxed);
#else
    cpuFlags.store(0, std::memory_order_relaxed);
#endif
}

uint32_t kovCpuCount()
{
    return cpuCount.load(std::memory_order_relaxed);
}

uint32_t kovCpuFlags()
{
    return cpuFlags.load(std::memory_order_relaxed);
}
