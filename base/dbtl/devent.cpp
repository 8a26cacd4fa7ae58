#include "base/dbtl/devent.h"

#include "base/kov/kovtimer.h"

#include <algorithm>
// <chrono> itself cannot be included: its C++20 output part holds a "µs"
// literal that the tree's code-page-932 literals cannot represent. The
// clocks and durations come with <condition_variable>.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace dbtl {

namespace {

// A thread in WaitAny. The events it waits for, and the clock, poke it
// when they change; it then looks at all of them again.
struct AnyWaiter {
    std::mutex mutex;
    std::condition_variable woken;
    bool poked = false;

    void Poke()
    {
        std::lock_guard lock(mutex);
        poked = true;
        woken.notify_all();
    }
};

using AnyWaiters = std::vector<std::shared_ptr<AnyWaiter>>;

void PokeAll(const AnyWaiters& waiters)
{
    for (const std::shared_ptr<AnyWaiter>& waiter : waiters)
        waiter->Poke();
}

void RemoveOne(AnyWaiters& waiters, const std::shared_ptr<AnyWaiter>& waiter)
{
    const auto found = std::find(waiters.begin(), waiters.end(), waiter);
    if (found != waiters.end())
        waiters.erase(found);
}

// The waits with a time limit, which a moving test clock pokes.
struct TimedWaits {
    std::mutex mutex;
    AnyWaiters waiters;
};

TimedWaits& Timed()
{
    static TimedWaits* const timed = new TimedWaits;
    return *timed;
}

} // namespace

struct DEvent::State {
    std::mutex mutex;
    std::condition_variable changed;
    bool manualReset = false;
    bool signalled = false;
    // Each pulse starts a new generation; threads that were waiting in an
    // older one may leave. An auto-reset pulse lets exactly one of them go.
    std::uint64_t generation = 0;
    int pulseReleases = 0;
    int waiters = 0;
    AnyWaiters anyWaiters;

    // Under the mutex: whether a waiter that began in generation `since` may
    // leave now; it takes the signal or the pulse release that lets it go.
    bool TakeRelease(std::uint64_t since)
    {
        if (signalled) {
            if (!manualReset)
                signalled = false;
            return true;
        }
        if (generation != since) {
            if (manualReset)
                return true;
            if (pulseReleases > 0) {
                --pulseReleases;
                return true;
            }
        }
        return false;
    }
};

DEvent::DEvent() = default;

DEvent::~DEvent()
{
    Close();
}

bool DEvent::Close()
{
    state_.reset();
    return true;
}

bool DEvent::Create(bool initialState, bool manualReset, const char*, const void*)
{
    if (state_)
        return false;
    state_ = std::make_unique<State>();
    state_->manualReset = manualReset;
    state_->signalled = initialState;
    return true;
}

bool DEvent::IsBusy()
{
    return Wait(0) != kWaitObject0;
}

std::uint32_t DEvent::Wait(std::uint32_t milliseconds)
{
    if (!state_)
        return kWaitFailed;
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    const std::uint64_t myGeneration = s.generation;
    auto released = [&] { return s.TakeRelease(myGeneration); };
    ++s.waiters;
    bool ok;
    if (milliseconds == kInfinite) {
        s.changed.wait(lock, released);
        ok = true;
    } else {
        ok = s.changed.wait_for(lock, std::chrono::milliseconds(milliseconds), released);
    }
    --s.waiters;
    return ok ? kWaitObject0 : kWaitTimeout;
}

bool DEvent::Unlock()
{
    return Set();
}

bool DEvent::Set()
{
    if (!state_)
        return false;
    // Notified under the lock: a waiter may destroy the event as soon as it
    // wakes. The waiters of WaitAny are poked after it, through references
    // of their own.
    AnyWaiters poke;
    {
        std::lock_guard lock(state_->mutex);
        state_->signalled = true;
        state_->changed.notify_all();
        poke = state_->anyWaiters;
    }
    PokeAll(poke);
    return true;
}

bool DEvent::Reset()
{
    if (!state_)
        return false;
    std::lock_guard lock(state_->mutex);
    state_->signalled = false;
    return true;
}

bool DEvent::Pulse()
{
    if (!state_)
        return false;
    AnyWaiters poke;
    {
        std::lock_guard lock(state_->mutex);
        state_->signalled = false;
        if (state_->waiters > 0) {
            ++state_->generation;
            state_->pulseReleases = state_->manualReset ? 0 : std::min(state_->pulseReleases + 1, state_->waiters);
        }
        state_->changed.notify_all();
        poke = state_->anyWaiters;
    }
    PokeAll(poke);
    return true;
}

std::uint32_t DEvent::WaitAny(DEvent* const* events, std::uint32_t count, std::uint32_t milliseconds,
                              std::uint32_t since)
{
    if (!events || count == 0 || count > kMaximumWaitObjects)
        return kWaitFailed;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!events[i] || !events[i]->state_)
            return kWaitFailed;
    }
    const auto waiter = std::make_shared<AnyWaiter>();
    std::uint64_t generations[kMaximumWaitObjects];
    for (std::uint32_t i = 0; i < count; ++i) {
        State& s = *events[i]->state_;
        std::lock_guard lock(s.mutex);
        generations[i] = s.generation;
        ++s.waiters;
        s.anyWaiters.push_back(waiter);
    }
    const bool timed = milliseconds != kInfinite;
    if (timed) {
        std::lock_guard lock(Timed().mutex);
        Timed().waiters.push_back(waiter);
    }

    std::uint32_t result = kWaitTimeout;
    {
        std::unique_lock hold(waiter->mutex);
        auto poked = [&] { return waiter->poked; };
        for (;;) {
            waiter->poked = false;
            std::uint32_t found = count;
            for (std::uint32_t i = 0; i < count && found == count; ++i) {
                State& s = *events[i]->state_;
                std::lock_guard lock(s.mutex);
                if (s.TakeRelease(generations[i]))
                    found = i;
            }
            if (found != count) {
                result = kWaitObject0 + found;
                break;
            }
            if (!timed) {
                waiter->woken.wait(hold, poked);
                continue;
            }
            const std::uint32_t elapsed = kovTimerNow() - since;
            if (elapsed >= milliseconds)
                break;
            waiter->woken.wait_for(hold, std::chrono::milliseconds(milliseconds - elapsed), poked);
        }
    }

    for (std::uint32_t i = 0; i < count; ++i) {
        State& s = *events[i]->state_;
        std::lock_guard lock(s.mutex);
        --s.waiters;
        RemoveOne(s.anyWaiters, waiter);
    }
    if (timed) {
        std::lock_guard lock(Timed().mutex);
        RemoveOne(Timed().waiters, waiter);
    }
    return result;
}

void DEvent::ClockMoved()
{
    AnyWaiters poke;
    {
        std::lock_guard lock(Timed().mutex);
        poke = Timed().waiters;
    }
    PokeAll(poke);
}

} // namespace dbtl
