#pragma once

#include "base/kov/kovresult.h"

#include <cstddef>
#include <cstdint>
#include <exception>

// Threads of the framework.
struct KOVRA_THREAD;

using KOVRA_THREAD_FUNCTION = uint32_t (*)(void* argument);

// Priority indices 0-4: highest, above normal, normal, below normal, lowest
// (applied as a nice value, best effort). Stack size 0 takes the default.
// With a null `handle` the thread runs detached; otherwise the caller joins
// it with kovThreadJoin or lets it go with kovThreadClose. 1 or KOV_E_THREAD.
KOVRA_RESULT kovThreadCreate(KOVRA_THREAD** handle, KOVRA_THREAD_FUNCTION function, void* argument, int priority,
    size_t stackSize);
// Waits for the thread, frees the handle and returns the exit code.
uint32_t kovThreadJoin(KOVRA_THREAD* handle);
// Frees the handle without waiting; the thread runs on.
void kovThreadClose(KOVRA_THREAD* handle);

// Runs function(argument) the way every framework thread does: an exception
// that escapes it (for instance from the game's fatal-report hook) is kept
// for the main thread instead of ending the process, and the exit code is
// then KOV_THREAD_FAILED.
inline constexpr uint32_t KOV_THREAD_FAILED = 0xFFFFFFFFu;
uint32_t kovThreadRunGuarded(KOVRA_THREAD_FUNCTION function, void* argument);

// Main thread: rethrows the first exception kept from another thread (and
// forgets it); does nothing when there is none. The frame loop calls it
// once per frame, so a fatal report on a worker ends the game the same way
// as one on the main thread.
void kovThreadRethrowDeferred();
