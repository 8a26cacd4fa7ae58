/*
 * Starts framework threads on pthreads and carries their exit codes and escaped exceptions back to
 * the caller. kovThreadCreate hands the function, argument and nice value to the new thread in a
 * heap StartRecord, which threadEntry copies and frees. The body runs through kovThreadRunGuarded,
 * which catches any exception and keeps the first in one process-wide slot under a mutex until the
 * main thread calls kovThreadRethrowDeferred. The 32-bit exit code travels as the pthread return
 * pointer, and each handle is freed by exactly one of kovThreadJoin or kovThreadClose.
 */
#include "base/kov/kovthread.h"

#include <algorithm>
#include <climits>
#include <mutex>
#include <new>
#include <utility>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

struct KOVRA_THREAD {
    pthread_t thread;
};

namespace {

struct StartRecord {
    KOVRA_THREAD_FUNCTION function;
    void* argument;
    int nice;
};

std::mutex deferredMutex;
std::exception_ptr deferred;

void* threadEntry(void* raw)
{
    // The record is copied before it is deleted because, once pthread_create succeeded, this
    // thread alone owns it.
    const StartRecord record = *static_cast<StartRecord*>(raw);
    delete static_cast<StartRecord*>(raw);
    if (record.nice != 0)
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), record.nice); // best effort
    const uint32_t code = kovThreadRunGuarded(record.function, record.argument);
    // The 32-bit code is widened through uintptr_t into the pointer that pthread_join hands back.
    return reinterpret_cast<void*>(static_cast<uintptr_t>(code));
}

} // namespace

KOVRA_RESULT kovThreadCreate(KOVRA_THREAD** handle, KOVRA_THREAD_FUNCTION function, void* argument, int priority,
    size_t stackSize)
{
    // Index 0 gives nice -2 and index 4 gives +2; out-of-range indices clamp, so 7 runs as 4 (nice
    // +2), and index 2 gives 0, which skips setpriority.
    static constexpr int priorities[5] = {2, 1, 0, -1, -2};
    const int index = std::clamp(priority, 0, 4);
    auto* record = new (std::nothrow) StartRecord{function, argument, -priorities[index]};
    auto* thread = new (std::nothrow) KOVRA_THREAD{};
    pthread_attr_t attributes;
    bool ok = record && thread && pthread_attr_init(&attributes) == 0;
    if (ok) {
        if (stackSize)
            pthread_attr_setstacksize(&attributes, std::max<size_t>(stackSize, PTHREAD_STACK_MIN));
        ok = pthread_create(&thread->thread, &attributes, threadEntry, record) == 0;
        pthread_attr_destroy(&attributes);
    }
    // On failure no thread ever received the record, so freeing it here is its only release.
    if (!ok) {
        delete record;
        delete thread;
        return KOV_E_THREAD;
    }
    if (handle)
        *handle = thread;
    else
        kovThreadClose(thread);
    return KOV_OK;
}

uint32_t kovThreadJoin(KOVRA_THREAD* handle)
{
    void* result = nullptr;
    pthread_join(handle->thread, &result);
    delete handle;
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(result));
}

void kovThreadClose(KOVRA_THREAD* handle)
{
    pthread_detach(handle->thread);
    delete handle;
}

uint32_t kovThreadRunGuarded(KOVRA_THREAD_FUNCTION function, void* argument)
{
    try {
        return function(argument);
    } catch (...) {
        std::lock_guard hold(deferredMutex);
        // Only the first escaped exception is kept; later ones are dropped, and their threads
        // still return KOV_THREAD_FAILED.
        if (!deferred)
            deferred = std::current_exception();
        return KOV_THREAD_FAILED;
    }
}

void kovThreadRethrowDeferred()
{
    std::exception_ptr pending;
    {
        std::lock_guard hold(deferredMutex);
        // The slot is emptied under the lock, and the rethrow happens after the lock is released.
        pending = std::exchange(deferred, nullptr);
    }
    if (pending)
        std::rethrow_exception(pending);
}
