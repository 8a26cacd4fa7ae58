#pragma once

#include "base/dbtl/devent.h"
#include "base/kov/kovtimer.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// The framework clock, replaced for a test's lifetime by one that moves only
// when told. Every move pokes the timed waits (DEvent::WaitAny), so a test
// ends a timed wait by moving the clock past its limit, never by sleeping.
// Reads are counted, so a test can tell when another thread has looked at it.
class TestClock {
public:
    explicit TestClock(std::uint32_t startMs) : ns_(static_cast<std::uint64_t>(startMs) * kNsPerMs)
    {
        kovTimerSetClock(&clock_);
    }
    ~TestClock() { kovTimerSetClock(nullptr); }
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    void Advance(std::uint32_t ms)
    {
        ns_ += static_cast<std::uint64_t>(ms) * kNsPerMs;
        dbtl::DEvent::ClockMoved();
    }

    std::uint32_t NowMs() const { return static_cast<std::uint32_t>(ns_ / kNsPerMs); }

    std::uint64_t Reads()
    {
        std::lock_guard lock(mutex_);
        return reads_;
    }

    // Blocks until the clock has been read more than `reads` times in all.
    void AwaitReadAfter(std::uint64_t reads)
    {
        std::unique_lock lock(mutex_);
        read_.wait(lock, [&] { return reads_ > reads; });
    }

private:
    static constexpr std::uint64_t kNsPerMs = 1'000'000;

    static std::uint64_t Read(void* user)
    {
        auto* self = static_cast<TestClock*>(user);
        {
            std::lock_guard lock(self->mutex_);
            ++self->reads_;
        }
        self->read_.notify_all();
        return self->ns_;
    }

    static void SleepUntil(void* user, std::uint64_t deadline)
    {
        auto* self = static_cast<TestClock*>(user);
        if (deadline > self->ns_)
            self->ns_ = deadline;
    }

    std::atomic<std::uint64_t> ns_;
    std::mutex mutex_;
    std::condition_variable read_;
    std::uint64_t reads_ = 0;
    KOVRA_CLOCK clock_{&Read, &SleepUntil, this};
};
