#pragma once

#include "base/kov/kovpool.h"
#include "base/kov/kovspinlock.h"

// Start-up and shut-down of the framework base: reporting defaults,
// processor information, the virtual file layer and the worker registry.
// Each runs once; kovBaseTerm is also registered with atexit, so the game's
// explicit call and the exit handler may both run.
//
// The process locale is left alone: the framework formats UTF-16 natively
// and converts Shift-JIS explicitly, so nothing depends on it. The main
// thread is not pinned to one processor: CLOCK_MONOTONIC agrees across
// processors, and on this system every thread started later would inherit
// the pin.
void kovBaseInit();
void kovBaseTerm();

// The block pool the framework image module draws from (16-byte blocks, 128
// a chunk), with the spin lock its users take around it.
struct KOVRA_BASE_POOL {
    KOVRA_SPINLOCK lock;
    KOVRA_POOL pool;
};
KOVRA_BASE_POOL& kovBaseImagePool();
