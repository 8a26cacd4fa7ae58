#pragma once

#include "base/kov/kovarray.h"
#include "base/kov/kovlist.h"
#include "base/kov/kovsection.h"
#include "base/kov/kovthread.h"
#include "platform/win/msw_result.h"

#include <cstdint>

namespace dbtl {
class DEvent;
}

// Host-name lookups on worker threads. Each job owns one worker that lives
// from its first lookup to the layer's shutdown; an idle job waits for the
// next name, and a new job (and worker) is made only when every job is busy.
// Every access to a job's flags, name and address is made under the one
// resolver lock.

enum : uint32_t {
    KOV_NET_JOB_STOP = 0x1,
    KOV_NET_JOB_QUEUED = 0x4,
    KOV_NET_JOB_RESOLVING = 0x8,
    KOV_NET_JOB_DONE = 0x10, // address ready
    KOV_NET_JOB_CANCELLED = 0x20,
};

// The address of a failed lookup (also what 255.255.255.255 looks like).
inline constexpr uint32_t KOV_NET_NO_ADDRESS = 0xFFFFFFFFu;

struct KOVRA_NET_JOB {
    KOVRA_THREAD* thread;
    KOVRA_LIST_NODE link;
    KOVRA_CRITICAL_SECTION* lock;
    dbtl::DEvent* event; // auto-reset; wakes the worker
    uint32_t flags; // 0 = idle
    KOVRA_ARRAY name; // bytes with the terminating zero; reused by later jobs
    uint32_t address; // network byte order
};

// Looks a name up: its first IPv4 address in network byte order, or
// KOV_NET_NO_ADDRESS. Runs on the workers.
using KOVRA_NET_LOOKUP = uint32_t (*)(const char* name);
// Starts a worker the way kovThreadCreate does.
using KOVRA_NET_THREAD_START = KOVRA_RESULT (*)(KOVRA_THREAD** handle, KOVRA_THREAD_FUNCTION function,
    void* argument, int priority, size_t stackSize);

// Tests replace the system's lookup and the thread starter; null restores
// them. Set while no lookup runs.
void _kovMswNetSetLookup(KOVRA_NET_LOOKUP lookup);
void _kovMswNetSetThreadStart(KOVRA_NET_THREAD_START start);

void _kovMswNetResolverInit();
// Stops every worker. A worker inside a lookup is not waited for: it is left
// to finish on its own and frees its job itself.
void _kovMswNetResolverTerm();

// Queues `name` on an idle job (or a new one); null when no worker could be
// started.
KOVRA_NET_JOB* _kovMswNetJobSubmit(const char* name);
// 1 with the address once the lookup is done (the job is idle again), else
// KOV_MSW_NOT_FINISHED.
KOVRA_RESULT _kovMswNetJobPoll(KOVRA_NET_JOB* job, uint32_t* address);
// The job becomes idle without a result (a lookup in progress finishes in
// the background and its result is dropped).
void _kovMswNetJobCancel(KOVRA_NET_JOB* job);

// The job's flags and the number of jobs, read under the lock (tests).
uint32_t _kovMswNetJobFlags(KOVRA_NET_JOB* job);
size_t _kovMswNetJobCount();
