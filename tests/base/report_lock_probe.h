#pragma once

#include "base/kov/kovreport.h"
#include "base/kov/kovspinlock.h"

#include <thread>

namespace kovtest {

// Whether another thread can take the report lock now: a thread that holds
// it (or left it held) would keep every other thread's report waiting.
inline bool reportLockFreeElsewhere()
{
    bool taken = false;
    std::thread other([&] {
        taken = kovSpinTryLock(&kovReportLock()) == KOV_OK;
        if (taken)
            kovSpinUnlock(&kovReportLock());
    });
    other.join();
    return taken;
}

} // namespace kovtest
