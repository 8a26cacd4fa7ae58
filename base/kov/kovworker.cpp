/*
 * Keeps worker threads in a registry, from kovThreadInit to kovThreadTerm. The registry holds one
 * intrusive list per processor under one critical section, with deleteWorker registered as each
 * list's deleter. kovThreadAddWorker builds a KOVRA_WORKER, starts its thread through workerEntry
 * at priority index 2, and links it into the list its processor number picks. The worker function
 * receives its own worker, so it can call kovWorkerWait, which sleeps on the worker's condition
 * variable and reports whether a stop was asked. kovThreadStopAll flags and wakes the listed
 * workers, joins them, then unlinks them.
 */
#include "base/kov/kovworker.h"

#include "base/kov/kovcpu.h"
#include "base/kov/kovlist.h"
#include "base/kov/kovsection.h"
#include "base/kov/kovthread.h"

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

struct KOVRA_WORKER {
    // The list node is embedded; the lists map a node back to its worker through
    // offsetof(KOVRA_WORKER, link).
    KOVRA_LIST_NODE link{};
    KOVRA_WORKER_FUNCTION function = nullptr;
    void* argument = nullptr;
    KOVRA_THREAD* thread = nullptr;
    // This is the index of the list the worker was added to, kept so that kovThreadStopAll can
    // unlink it from the same list.
    uint32_t list = 0;
    std::mutex mutex;
    std::condition_variable wake;
    // The stop flag is read and written only under `mutex`, and it is never cleared once set.
    bool stopRequested = false;
};

namespace {

struct Registry {
    bool ready = false;
    KOVRA_CRITICAL_SECTION section;
    std::unique_ptr<KOVRA_LIST[]> lists; // one per processor
    uint32_t listCount = 0;
};

Registry registry;

uint32_t workerEntry(void* raw)
{
    auto* worker = static_cast<KOVRA_WORKER*>(raw);
    // The worker passes itself as the first argument so the function can wait on its own stop
    // flag.
    return worker->function(worker, worker->argument);
}

void deleteWorker(void*, void* element)
{
    delete static_cast<KOVRA_WORKER*>(element);
}

} // namespace

void kovThreadInit()
{
    if (registry.ready)
        return;
    kovCriticalSectionInit(&registry.section);
    registry.listCount = kovCpuCount();
    registry.lists = std::make_unique<KOVRA_LIST[]>(registry.listCount);
    for (uint32_t i = 0; i < registry.listCount; ++i)
        kovListInit(&registry.lists[i], offsetof(KOVRA_WORKER, link), deleteWorker, nullptr);
    registry.ready = true;
}

KOVRA_RESULT kovThreadAddWorker(uint32_t processor, KOVRA_WORKER_FUNCTION function, void* argument)
{
    if (!registry.ready)
        return KOV_E_THREAD;
    KovSectionGuard hold(registry.section);
    auto* worker = new KOVRA_WORKER;
    worker->function = function;
    worker->argument = argument;
    // The processor number wraps: with 4 lists, processor 6 goes to list 2.
    worker->list = processor % registry.listCount;
    // The section is held until the worker is linked, so kovThreadStopAll cannot collect the list
    // before the new thread is in it.
    if (kovThreadCreate(&worker->thread, workerEntry, worker, 2, 0) != KOV_OK) {
        delete worker;
        return KOV_E_THREAD;
    }
    kovListAddTail(&registry.lists[worker->list], &worker->link);
    return KOV_OK;
}

bool kovWorkerWait(KOVRA_WORKER* worker, uint32_t ms)
{
    std::unique_lock hold(worker->mutex);
    // The predicate covers spurious wakeups and a stop set before the wait began. The result is
    // false only when the time ran out with no stop asked.
    worker->wake.wait_for(hold, std::chrono::milliseconds(ms), [worker] { return worker->stopRequested; });
    return worker->stopRequested;
}

void kovThreadStopAll()
{
    if (!registry.ready)
        return;
    std::vector<KOVRA_WORKER*> workers;
    {
        KovSectionGuard hold(registry.section);
        for (uint32_t i = 0; i < registry.listCount; ++i) {
            KOVRA_LIST& list = registry.lists[i];
            // Each list is circular with `head` as the sentinel, so the walk ends on returning to
            // it.
            for (KOVRA_LIST_NODE* node = list.head.next; node != &list.head; node = node->next)
                workers.push_back(static_cast<KOVRA_WORKER*>(kovListElement(&list, node)));
        }
        for (KOVRA_WORKER* worker : workers) {
            // The flag is set under the worker's mutex, so a worker between checking the predicate
            // and sleeping cannot miss the notify.
            std::lock_guard flag(worker->mutex);
            worker->stopRequested = true;
            worker->wake.notify_all();
        }
    }
    // Wait outside the section, so that a stopping worker may still use it.
    for (KOVRA_WORKER* worker : workers)
        kovThreadJoin(std::exchange(worker->thread, nullptr));
    // Only the workers joined above: one added meanwhile keeps running.
    KovSectionGuard hold(registry.section);
    // Workers are unlinked only after they are joined, and the registry section is held again for
    // that.
    for (KOVRA_WORKER* worker : workers)
        kovListRemove(&registry.lists[worker->list], &worker->link);
}

void kovThreadTerm()
{
    if (!registry.ready)
        return;
    kovThreadStopAll();
    // The lists are freed only after every worker has been stopped and unlinked.
    registry.lists.reset();
    registry.listCount = 0;
    kovCriticalSectionDelete(&registry.section);
    registry.ready = false;
}
