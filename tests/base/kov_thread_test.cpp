/*
 * Exercises the threading layer: a spin lock that nests for its owner and its guard, a recursive
 * critical section, processor detection, joined and detached threads, an exception carried from a
 * thread to the one that joins it, and the worker registry that kovThreadStopAll wakes and joins.
 * Tests that count processors or start workers call kovCpuInit first, and the worker test brackets
 * the registry with kovThreadInit and kovThreadTerm.
 */
#include "base/kov/kovcpu.h"
#include "base/kov/kovsection.h"
#include "base/kov/kovspinlock.h"
#include "base/kov/kovthread.h"
#include "base/kov/kovworker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(KovSpinLock, NestsForTheOwnerAndRefusesOthers)
{
    KOVRA_SPINLOCK lock{};
    kovSpinLock(&lock);
    // The owner taking the lock again succeeds, so it must unlock twice before the state reads 0
    // and another thread can take it.
    EXPECT_EQ(kovSpinTryLock(&lock), KOV_OK);
    KOVRA_RESULT other = 0;
    std::thread([&] { other = kovSpinTryLock(&lock); }).join();
    EXPECT_EQ(other, KOV_E_BUSY);
    kovSpinUnlock(&lock);
    kovSpinUnlock(&lock);
    EXPECT_EQ(lock.state.load(), 0);
    std::thread([&] {
        other = kovSpinTryLock(&lock);
        kovSpinUnlock(&lock);
    }).join();
    EXPECT_EQ(other, KOV_OK);
}

TEST(KovSpinLock, ContendedCounterStaysExact)
{
    kovCpuInit();
    KOVRA_SPINLOCK lock{};
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                // Two nested guards per increment check that nesting holds under contention; 4
                // threads of 20000 increments give exactly 80000 only if none is lost.
                KovSpinLockGuard outer(lock);
                KovSpinLockGuard inner(lock);
                ++counter;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(counter, 80000);
}

TEST(KovCriticalSection, IsRecursive)
{
    KOVRA_CRITICAL_SECTION section;
    kovCriticalSectionInit(&section);
    {
        KovSectionGuard a(section);
        KovSectionGuard b(section);
    }
    kovCriticalSectionDelete(&section);
}

TEST(KovCpu, CountsAtLeastOneProcessor)
{
    kovCpuInit();
    EXPECT_GE(kovCpuCount(), 1u);
    EXPECT_EQ(kovCpuFlags() & KOV_CPU_SSE2, KOV_CPU_SSE2);
}

TEST(KovThread, JoinReturnsTheExitCode)
{
    KOVRA_THREAD* thread = nullptr;
    int argument = 41;
    ASSERT_EQ(kovThreadCreate(
                  &thread, [](void* a) -> uint32_t { return static_cast<uint32_t>(*static_cast<int*>(a) + 1); },
                  &argument, 4, 256 * 1024),
        KOV_OK);
    // The thread function's return value comes back from join: 41 + 1 = 42.
    EXPECT_EQ(kovThreadJoin(thread), 42u);
}

TEST(KovThread, DetachedThreadRuns)
{
    // Static because a lambda passed as a plain function pointer cannot capture; the loop below
    // polls for about two seconds at most.
    static std::atomic<bool> ran{false};
    ASSERT_EQ(kovThreadCreate(nullptr, [](void*) -> uint32_t { ran = true; return 0; }, nullptr, 2, 0), KOV_OK);
    for (int i = 0; i < 2000 && !ran; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(ran);
}

TEST(KovThread, ExceptionOnAWorkerReachesTheMainThread)
{
    KOVRA_THREAD* thread = nullptr;
    ASSERT_EQ(kovThreadCreate(&thread, [](void*) -> uint32_t { throw std::runtime_error("worker fatal"); }, nullptr, 2, 0),
        KOV_OK);
    // A thrown exception makes join report KOV_THREAD_FAILED and is kept for the main thread,
    // which gets it once from kovThreadRethrowDeferred; a second call finds nothing left.
    EXPECT_EQ(kovThreadJoin(thread), KOV_THREAD_FAILED);
    EXPECT_THROW(kovThreadRethrowDeferred(), std::runtime_error);
    EXPECT_NO_THROW(kovThreadRethrowDeferred());
}

TEST(KovWorkers, StopAllWakesAndJoinsEveryWorker)
{
    kovCpuInit();
    kovThreadInit();
    kovThreadStopAll(); // empty registry
    static std::atomic<int> stopped{0};
    stopped = 0;
    auto work = [](KOVRA_WORKER* worker, void*) -> uint32_t {
        // Each worker waits again whenever kovWorkerWait returns false, so only the stop request
        // lets it count itself and return.
        while (!kovWorkerWait(worker, 60000)) {
        }
        ++stopped;
        return 0;
    };
    for (uint32_t p = 0; p < 3; ++p)
        ASSERT_EQ(kovThreadAddWorker(p, work, nullptr), KOV_OK);
    kovThreadStopAll();
    EXPECT_EQ(stopped.load(), 3);
    kovThreadTerm();
    // Once kovThreadTerm has run, the registry refuses new workers.
    EXPECT_EQ(kovThreadAddWorker(0, work, nullptr), KOV_E_THREAD);
}

} // namespace
