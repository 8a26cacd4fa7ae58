#pragma once

#include "base/kov/kovresult.h"

#include <atomic>
#include <cstdint>

// Recursive spin lock for the framework's short critical regions. A
// value-initialised record is a free lock. Only the compare-exchange that
// takes a free lock and the release store synchronise; the recursion count is
// touched by the owning thread alone.
struct KOVRA_SPINLOCK {
    std::atomic<int32_t> state{0}; // 0 free, 1 being taken, 2 owned
    int32_t count = 0;
    std::atomic<uint32_t> owner{0};
};

// 1 when the calling thread now holds the lock (taken or nested),
// KOV_E_BUSY when another thread holds it.
KOVRA_RESULT kovSpinTryLock(KOVRA_SPINLOCK* lock);
void kovSpinLock(KOVRA_SPINLOCK* lock);
void kovSpinUnlock(KOVRA_SPINLOCK* lock);

uint32_t kovCurrentThreadId();

class KovSpinLockGuard {
public:
    explicit KovSpinLockGuard(KOVRA_SPINLOCK& lock) : lock_(lock) { kovSpinLock(&lock_); }
    ~KovSpinLockGuard() { kovSpinUnlock(&lock_); }
    KovSpinLockGuard(const KovSpinLockGuard&) = delete;
    KovSpinLockGuard& operator=(const KovSpinLockGuard&) = delete;

private:
    KOVRA_SPINLOCK& lock_;
};
