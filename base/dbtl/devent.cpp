#include "base/dbtl/devent.h"

#include <algorithm>
// <chrono> itself cannot be included: its C++20 output part holds a "µs"
// literal that the tree's code-page-932 literals cannot represent. The
// clocks and durations come with <condition_variable>.
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace dbtl {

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
    auto released = [&] {
        if (s.signalled) {
            if (!s.manualReset)
                s.signalled = false;
            return true;
        }
        if (s.generation != myGeneration) {
            if (s.manualReset)
                return true;
            if (s.pulseReleases > 0) {
                --s.pulseReleases;
                return true;
            }
        }
        return false;
    };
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
    // wakes.
    std::lock_guard lock(state_->mutex);
    state_->signalled = true;
    state_->changed.notify_all();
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
    std::lock_guard lock(state_->mutex);
    state_->signalled = false;
    if (state_->waiters > 0) {
        ++state_->generation;
        state_->pulseReleases = state_->manualReset ? 0 : std::min(state_->pulseReleases + 1, state_->waiters);
    }
    state_->changed.notify_all();
    return true;
}

} // namespace dbtl
