// Framework: start-up and shut-down of the base, and the image pool it frees at shut-down.

#include "base/kov/kovbase.h"

#include "base/kov/kovcpu.h"
#include "base/kov/kovfile.h"
#include "base/kov/kovhash.h"
#include "base/kov/kovreport.h"
#include "base/kov/kovworker.h"

#include <cstdlib>
#include <ctime>

namespace {

// Set by kovBaseInit and cleared by kovBaseTerm, so a second call of either returns at once, and
// the atexit run after an explicit kovBaseTerm does nothing.
bool baseReady = false;
// Stays set after kovBaseTerm, so a later kovBaseInit does not register the exit handler a second
// time.
bool exitHandlerRegistered = false;

} // namespace

KOVRA_BASE_POOL& kovBaseImagePool()
{
    static KOVRA_BASE_POOL imagePool{{}, kovPoolMake(16, 128)};
    return imagePool;
}

void kovBaseInit()
{
    if (baseReady)
        return;
    baseReady = true;
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    _kovReportReset();
    kovCpuInit();
    _kovFileInit();
    kovThreadInit();
    if (!exitHandlerRegistered) {
        if (std::atexit(kovBaseTerm) != 0)
            kovReportText(KOV_REPORT_ERROR, u"Error: Can't initialized.");
        exitHandlerRegistered = true;
    }
}

void kovBaseTerm()
{
    if (!baseReady)
        return;
    baseReady = false;
    kovThreadStopAll();
    kovThreadTerm();
    _kovFileTerm();
    _kovHashTermNodePool();
    KOVRA_BASE_POOL& image = kovBaseImagePool();
    // The pool is torn down under its spin lock, so the teardown waits for any user still holding
    // it.
    KovSpinLockGuard hold(image.lock);
    kovPoolTerm(&image.pool);
}
