#include "base/kov/kovspinlock.h"

#include "base/kov/kovcpu.h"

#include <sched.h>
#include <unistd.h>

namespace {

constexpr int kSpinReads = 4096;

// Spins (only with several processors) while the state satisfies `busy`;
// true when the wait ended with the state no longer busy.
template <typename Busy>
bool spinWhile(const KOVRA_SPINLOCK* lock, Busy busy)
{
    if (kovCpuCount() <= 1)
        return !busy(lock->state.load(std::memory_order_acquire));
    for (int i = 0; i < kSpinReads; ++i) {
        if (!busy(lock->state.load(std::memory_order_acquire)))
            return true;
        kovCpuRelax();
    }
    return false;
}

} // namespace

uint32_t kovCurrentThreadId()
{
    return static_cast<uint32_t>(gettid());
}

KOVRA_RESULT kovSpinTryLock(KOVRA_SPINLOCK* lock)
{
    const uint32_t self = kovCurrentThreadId();
    int32_t expected = 0;
    if (lock->state.compare_exchange_strong(expected, 1, std::memory_order_acquire)) {
        lock->count = 1;
        lock->owner.store(self, std::memory_order_relaxed);
        lock->state.store(2, std::memory_order_release);
        return KOV_OK;
    }
    // Someone is in the middle of taking it: wait until they are done.
    while (!spinWhile(lock, [](int32_t s) { return s == 1; }))
        sched_yield();
    if (lock->owner.load(std::memory_order_relaxed) == self) {
        ++lock->count;
        return KOV_OK;
    }
    return KOV_E_BUSY;
}

void kovSpinLock(KOVRA_SPINLOCK* lock)
{
    while (kovSpinTryLock(lock) != KOV_OK) {
        if (!spinWhile(lock, [](int32_t s) { return s != 0; }))
            sched_yield();
    }
}

void kovSpinUnlock(KOVRA_SPINLOCK* lock)
{
    if (--lock->count == 0) {
        lock->owner.store(0, std::memory_order_relaxed);
        lock->state.store(0, std::memory_order_release);
    }
}
