/*
 * Tests DEvent::WaitAny, which waits on an array of events and returns kWaitObject0 plus the index
 * of a signalled event, kWaitTimeout, or kWaitFailed. The tests cover which index wins when
 * several events are set, manual against auto reset, argument checks, waking from another thread,
 * and Pulse. They also cover timeouts on the real clock and on a TestClock moved by hand. Tests on
 * the TestClock follow the waiter through its clock reads: AwaitReadAfter returns once the waiter
 * has read the clock past a recorded count, so an Advance lands while the waiter is inside
 * WaitAny.
 */
#include "base/dbtl/devent.h"
#include "base/kov/kovtimer.h"
#include "test_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <thread>

namespace {

using dbtl::DEvent;
using dbtl::kInfinite;
using dbtl::kWaitFailed;
using dbtl::kWaitObject0;
using dbtl::kWaitTimeout;

TEST(DEvent, WaitAnyGivesTheFirstSignalledEventAndTakesOnlyAnAutoSignal)
{
    DEvent autoA, manualB, autoC;
    ASSERT_TRUE(autoA.Create(false, false));
    // The second argument makes the event manual-reset; a first argument of false leaves every
    // event unsignalled, as the timeout just below shows.
    ASSERT_TRUE(manualB.Create(false, true));
    ASSERT_TRUE(autoC.Create(false, false));
    DEvent* events[] = {&autoA, &manualB, &autoC};
    const std::uint32_t now = kovTimerNow();

    EXPECT_EQ(DEvent::WaitAny(events, 3, 0, now), kWaitTimeout);
    autoC.Set();
    manualB.Set();
    // Both index 1 and index 2 are set and the lower index is reported, so autoC keeps its signal
    // for the call after manualB is reset.
    EXPECT_EQ(DEvent::WaitAny(events, 3, 0, now), kWaitObject0 + 1);
    EXPECT_EQ(DEvent::WaitAny(events, 3, 0, now), kWaitObject0 + 1) << "a manual event stays signalled";
    manualB.Reset();
    // With manualB reset, only autoC is left; taking it consumes its auto signal, so the next call
    // times out.
    EXPECT_EQ(DEvent::WaitAny(events, 3, 0, now), kWaitObject0 + 2);
    EXPECT_EQ(DEvent::WaitAny(events, 3, 0, now), kWaitTimeout) << "the auto event's signal was taken";
    autoA.Set();
    // A count of 1 looks only at autoA; the call returns at once because autoA is set, and the
    // following Wait shows the signal was taken.
    EXPECT_EQ(DEvent::WaitAny(events, 1, kInfinite, now), kWaitObject0);
    EXPECT_EQ(autoA.Wait(0), kWaitTimeout);
}

TEST(DEvent, WaitAnyRefusesMissingEventsAndBadCounts)
{
    DEvent made, never;
    // This event starts signalled and is manual, so every well-formed call returns kWaitObject0 at
    // once, including the one at exactly kMaximumWaitObjects.
    ASSERT_TRUE(made.Create(true, true));
    DEvent* withNull[] = {&made, nullptr};
    DEvent* withUncreated[] = {&made, &never};
    DEvent* many[DEvent::kMaximumWaitObjects + 1];
    for (DEvent*& e : many)
        e = &made;
    const std::uint32_t now = kovTimerNow();
    EXPECT_EQ(DEvent::WaitAny(nullptr, 1, 0, now), kWaitFailed);
    // A zero count fails even though the array itself is valid.
    EXPECT_EQ(DEvent::WaitAny(withNull, 0, 0, now), kWaitFailed);
    EXPECT_EQ(DEvent::WaitAny(withNull, 2, 0, now), kWaitFailed);
    // An event that was never created fails the call instead of leaving it blocked under
    // kInfinite.
    EXPECT_EQ(DEvent::WaitAny(withUncreated, 2, kInfinite, now), kWaitFailed);
    EXPECT_EQ(DEvent::WaitAny(many, DEvent::kMaximumWaitObjects + 1, 0, now), kWaitFailed);
    EXPECT_EQ(DEvent::WaitAny(many, DEvent::kMaximumWaitObjects, 0, now), kWaitObject0);
}

TEST(DEvent, WaitAnyWakesWhenAnotherThreadSetsOneOfItsEvents)
{
    DEvent first, second;
    ASSERT_TRUE(first.Create(false, false));
    ASSERT_TRUE(second.Create(false, false));
    DEvent* events[] = {&first, &second};
    std::uint32_t result = 0;
    std::thread waiter([&] { result = DEvent::WaitAny(events, 2, kInfinite, 0); });
    // Set may come before or after the waiter blocks; either way it reports index 1, and the Wait
    // below shows the waiter consumed the auto signal.
    second.Set();
    waiter.join();
    EXPECT_EQ(result, kWaitObject0 + 1);
    EXPECT_EQ(second.Wait(0), kWaitTimeout);
}

TEST(DEvent, WaitAnyTimesOutOnTheRealClock)
{
    DEvent event;
    ASSERT_TRUE(event.Create(false, false));
    DEvent* events[] = {&event};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(DEvent::WaitAny(events, 1, 20, kovTimerNow()), kWaitTimeout);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(19));
}

// The limit counts from `since` on the framework clock, across the wrap of
// its 32-bit milliseconds; a move of the clock short of the limit keeps the
// wait going.
TEST(DEvent, TimedWaitAnyEndsWhenTheClockPassesItsLimit)
{
    // The clock starts 16 ms short of 2^32, so since + 100 wraps to 84 while the wait is running.
    TestClock clock(0xFFFFFFF0u);
    DEvent event;
    ASSERT_TRUE(event.Create(false, false));
    DEvent* events[] = {&event};
    const std::uint32_t since = clock.NowMs();
    // since - 50 + 50 equals the current time, so the limit is already reached and the call
    // returns without blocking.
    EXPECT_EQ(DEvent::WaitAny(events, 1, 50, since - 50), kWaitTimeout) << "the limit lies in the past";

    std::atomic<bool> done{false};
    std::uint32_t result = 0;
    std::uint64_t reads = clock.Reads();
    std::thread waiter([&] {
        result = DEvent::WaitAny(events, 1, 100, since);
        done = true;
    });
    // The waiter's first clock read shows it is inside WaitAny before the clock moves.
    clock.AwaitReadAfter(reads);
    reads = clock.Reads();
    clock.Advance(99);
    // A read after the 99 ms step shows the waiter has seen the new time before done is checked.
    clock.AwaitReadAfter(reads);
    EXPECT_FALSE(done.load()) << "99 of 100 ms have passed";
    // The last millisecond brings the elapsed time to the full 100, across the wrap, which ends
    // the wait.
    clock.Advance(1);
    waiter.join();
    EXPECT_EQ(result, kWaitTimeout);
}

TEST(DEvent, PulseReleasesAWaitAnyWaiter)
{
    // Pulse is checked on both a manual and an auto event.
    for (bool manual : {true, false}) {
        TestClock clock(1000);
        DEvent idle, pulsed;
        ASSERT_TRUE(idle.Create(false, false));
        ASSERT_TRUE(pulsed.Create(false, manual));
        DEvent* events[] = {&idle, &pulsed};
        std::uint32_t result = 0;
        const std::uint64_t reads = clock.Reads();
        // The limit is far off, so in practice only Pulse ends this wait.
        std::thread waiter([&] { result = DEvent::WaitAny(events, 2, 1'000'000, clock.NowMs()); });
        // Its first look at the clock comes after it joined the events' waiters.
        clock.AwaitReadAfter(reads);
        pulsed.Pulse();
        waiter.join();
        EXPECT_EQ(result, kWaitObject0 + 1) << (manual ? "manual" : "auto");
        // After the pulse the event is unsignalled, the manual one included.
        EXPECT_EQ(pulsed.Wait(0), kWaitTimeout);
    }
}

} // namespace
