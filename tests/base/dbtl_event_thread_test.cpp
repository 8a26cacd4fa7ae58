/*
 * Tests DEvent, a manual-reset or auto-reset event with Set, Reset, Pulse and timed Wait. It also
 * tests DThread, which runs a function with one argument and hands back its return value as the
 * exit code. Waits return kWaitObject0 when signalled, kWaitTimeout on expiry, and kWaitFailed
 * when no event or thread exists. Several tests start real threads and use events to hold them at
 * a known point. One shows that a fatal exception on a worker thread is kept and rethrown on the
 * calling thread.
 */
#include "base/dbtl/devent.h"
#include "base/dbtl/dthread.h"
#include "base/kov/kovthread.h"
#include "base/lerr/lexcept_game.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <thread>

namespace {

using dbtl::DEvent;
using dbtl::kWaitObject0;
using dbtl::kWaitTimeout;

TEST(DEvent, StatesOfManualAndAutoEvents)
{
    struct Step {
        // A Wait step carries the result expected from a zero-timeout wait; the other steps expect
        // a true return.
        enum { Set, Reset, Pulse, Wait } action;
        std::uint32_t expected = 0; // for Wait
    };
    struct Case {
        bool manual;
        bool initial;
        std::vector<Step> steps;
    };
    // A manual event stays signalled through any number of waits until Reset, while an auto event
    // is taken by its first successful wait.
    const Case cases[] = {
        {true, false, {{Step::Wait, kWaitTimeout}, {Step::Set}, {Step::Wait, kWaitObject0}, {Step::Wait, kWaitObject0},
                       {Step::Reset}, {Step::Wait, kWaitTimeout}}},
        {false, false, {{Step::Set}, {Step::Wait, kWaitObject0}, {Step::Wait, kWaitTimeout}}},
        {false, true, {{Step::Wait, kWaitObject0}, {Step::Wait, kWaitTimeout}}},
        {true, true, {{Step::Pulse}, {Step::Wait, kWaitTimeout}}},     // a pulse without waiters just resets
        {false, false, {{Step::Pulse}, {Step::Wait, kWaitTimeout}}},
    };
    int index = 0;
    for (const Case& c : cases) {
        DEvent event;
        ASSERT_TRUE(event.Create(c.initial, c.manual));
        int stepIndex = 0;
        for (const Step& step : c.steps) {
            switch (step.action) {
            case Step::Set: EXPECT_TRUE(event.Set()); break;
            case Step::Reset: EXPECT_TRUE(event.Reset()); break;
            case Step::Pulse: EXPECT_TRUE(event.Pulse()); break;
            case Step::Wait: EXPECT_EQ(event.Wait(0), step.expected) << "case " << index << " step " << stepIndex; break;
            }
            ++stepIndex;
        }
        ++index;
    }
}

TEST(DEvent, CreateIsRefusedWhileAnEventExists)
{
    DEvent event;
    EXPECT_EQ(event.Wait(0), dbtl::kWaitFailed);
    EXPECT_FALSE(event.Set());
    ASSERT_TRUE(event.Create(true, true));
    EXPECT_FALSE(event.Create(false, false));
    EXPECT_FALSE(event.IsBusy()); // still the old, signalled manual event
    // The refused Create keeps the old manual event. Asking IsBusy twice shows the check does not
    // take a manual event's signal; only Reset makes it busy.
    EXPECT_FALSE(event.IsBusy());
    EXPECT_TRUE(event.Reset());
    EXPECT_TRUE(event.IsBusy());
    EXPECT_TRUE(event.Close());
    // Close removes the event, and Create is accepted again afterwards.
    EXPECT_FALSE(event.HasEvent());
    EXPECT_TRUE(event.Create(false, false));
}

TEST(DEvent, WaitTimesOut)
{
    DEvent event;
    ASSERT_TRUE(event.Create(false, true));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(event.Wait(30), kWaitTimeout);
    // The wait must last at least its 30 ms timeout before it reports kWaitTimeout.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

// Spins until count threads have raised the counter, then sleeps. The counter rises before Wait is
// called, so on its own it does not prove that the threads are waiting.
void WaitUntilWaiting(std::atomic<int>& waiting, int count)
{
    while (waiting.load() < count)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // let them enter the wait
}

TEST(DEvent, PulseReleasesAllWaitersOfAManualEventAndOneOfAnAutoEvent)
{
    for (bool manual : {true, false}) {
        DEvent event;
        ASSERT_TRUE(event.Create(false, manual));
        std::atomic<int> waiting{0};
        std::atomic<int> released{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 3; ++i) {
            threads.emplace_back([&] {
                ++waiting;
                // The 500 ms limit keeps a thread that misses the pulse from blocking the join
                // forever; such a thread counts as not released.
                if (event.Wait(500) == kWaitObject0)
                    ++released;
            });
        }
        WaitUntilWaiting(waiting, 3);
        event.Pulse();
        for (auto& t : threads)
            t.join();
        // Pulse frees all three waiters of a manual event but only one of an auto event, and
        // leaves both kinds unsignalled.
        EXPECT_EQ(released.load(), manual ? 3 : 1) << (manual ? "manual" : "auto");
        EXPECT_EQ(event.Wait(0), kWaitTimeout);
    }
}

TEST(DEvent, SetWakesAWaiterOnAnotherThread)
{
    DEvent event;
    ASSERT_TRUE(event.Create(false, false));
    std::uint32_t result = 1;
    std::thread waiter([&] { result = event.Wait(dbtl::kInfinite); });
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Unlock is what releases the waiter here; the 10 ms sleep gives the waiter time to enter Wait
    // first.
    event.Unlock();
    waiter.join();
    EXPECT_EQ(result, kWaitObject0);
    EXPECT_EQ(event.Wait(0), kWaitTimeout); // the auto event was taken
}

std::uint32_t ReturnArgument(void* argument)
{
    return *static_cast<std::uint32_t*>(argument);
}

std::uint32_t WaitForEvent(void* argument)
{
    // Exit code 7 means the wait saw the event signalled; 8 means any other result.
    return static_cast<DEvent*>(argument)->Wait(dbtl::kInfinite) == kWaitObject0 ? 7 : 8;
}

TEST(DThread, JoinGivesTheExitCode)
{
    std::uint32_t value = 1234;
    dbtl::DThread thread;
    ASSERT_TRUE(thread.Start(&ReturnArgument, &value));
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_NE(thread.GetThreadId(), 0u);
    std::uint32_t exitCode = 0;
    ASSERT_TRUE(thread.Join(exitCode));
    EXPECT_EQ(exitCode, 1234u);
    EXPECT_TRUE(thread.IsRunning()); // the handle stays held until Close
}

TEST(DThread, ASecondStartIsRefusedUntilClose)
{
    DEvent go;
    ASSERT_TRUE(go.Create(false, true));
    dbtl::DThread thread;
    ASSERT_TRUE(thread.Start(&WaitForEvent, &go));
    std::uint32_t value = 5;
    // While the first thread still waits on go, a second Start is refused, and a 20 ms wait on the
    // thread times out.
    EXPECT_FALSE(thread.Start(&ReturnArgument, &value));
    EXPECT_EQ(thread.Wait(20), kWaitTimeout);
    go.Set();
    EXPECT_EQ(thread.Wait(dbtl::kInfinite), kWaitObject0);
    std::uint32_t exitCode = 0;
    EXPECT_TRUE(thread.Join(exitCode));
    EXPECT_EQ(exitCode, 7u);

    // Close drops the handle and the id. After that, Join fails and Start works again.
    thread.Close();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.GetThreadId(), 0u);
    EXPECT_FALSE(thread.Join(exitCode));
    ASSERT_TRUE(thread.Start(&ReturnArgument, &value));
    EXPECT_TRUE(thread.Join(exitCode));
    EXPECT_EQ(exitCode, 5u);
}

std::uint32_t FailFatally(void*)
{
    throw LExceptGame();
}

TEST(DThread, AFatalErrorOnTheThreadReachesTheMainThread)
{
    dbtl::DThread thread;
    ASSERT_TRUE(thread.Start(&FailFatally, nullptr));
    std::uint32_t exitCode = 0;
    ASSERT_TRUE(thread.Join(exitCode));
    // The thrown LExceptGame ends the thread with KOV_THREAD_FAILED. kovThreadRethrowDeferred then
    // throws it once on this thread, and a second call has nothing left to throw.
    EXPECT_EQ(exitCode, KOV_THREAD_FAILED);
    EXPECT_THROW(kovThreadRethrowDeferred(), LExceptGame);
    EXPECT_NO_THROW(kovThreadRethrowDeferred());
}

TEST(DThread, CloseOnAnIdleObjectDoesNothing)
{
    dbtl::DThread thread;
    thread.Close();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.Wait(0), dbtl::kWaitFailed);
}

struct Relay {
    DEvent go;
    DEvent done;
};

std::uint32_t RelayWhenToldTo(void* argument)
{
    // Relay belongs to the test, not the DThread, so the thread can still use both events after
    // its DThread is closed and destroyed.
    auto* relay = static_cast<Relay*>(argument);
    relay->go.Wait(dbtl::kInfinite);
    relay->done.Set();
    return 0;
}

TEST(DThread, ClosingBeforeTheThreadEndsIsSafe)
{
    Relay relay;
    ASSERT_TRUE(relay.go.Create(false, true));
    ASSERT_TRUE(relay.done.Create(false, true));
    {
        dbtl::DThread thread;
        ASSERT_TRUE(thread.Start(&RelayWhenToldTo, &relay));
        thread.Close(); // neither waits nor stops
    }
    relay.go.Set();
    // done being signalled within 5 s shows the thread ran to completion after its DThread went
    // away.
    EXPECT_EQ(relay.done.Wait(5000), kWaitObject0);
}

} // namespace
