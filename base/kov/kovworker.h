#pragma once

#include "base/kov/kovresult.h"

#include <cstdint>

// Per-processor registry of long-running worker threads. kovThreadStopAll
// asks every worker to stop, wakes it and waits for it; the framework runs
// it at shut-down. The game itself registers no worker.
struct KOVRA_WORKER;

using KOVRA_WORKER_FUNCTION = uint32_t (*)(KOVRA_WORKER* worker, void* argument);

void kovThreadInit();
void kovThreadStopAll();
void kovThreadTerm();

// Starts function(worker, argument) on a new thread, registered under
// `processor` (taken modulo the processor count). 1 or KOV_E_THREAD.
KOVRA_RESULT kovThreadAddWorker(uint32_t processor, KOVRA_WORKER_FUNCTION function, void* argument);

// Worker side: waits up to `ms` (or until woken); true once a stop was asked.
bool kovWorkerWait(KOVRA_WORKER* worker, uint32_t ms);
