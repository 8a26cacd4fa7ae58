#pragma once

#include "base/dbtl/dlockobject.h"

#include <memory>

namespace dbtl {

// An event object: signalled or not, reset by hand (manual) or by the one
// waiter it releases (auto). The class adds no locking of its own beyond the
// event's: it is signalled by one thread and waited on by another.
class DEvent : public DLockObject {
public:
    DEvent();
    ~DEvent() override;
    DEvent(const DEvent&) = delete;
    DEvent& operator=(const DEvent&) = delete;

    // Always true; the event is gone afterwards.
    virtual bool Close();
    // True when a zero-time wait does not succeed (on an auto-reset event a
    // successful one takes the signal).
    bool IsBusy() override;
    // kWaitObject0 when signalled within the time, kWaitTimeout when not,
    // kWaitFailed without an event.
    std::uint32_t Wait(std::uint32_t milliseconds) override;
    // Signals the event.
    bool Unlock() override;
    // Refused while an event exists. The name and security attributes of the
    // original platform have no meaning here and are ignored.
    virtual bool Create(bool initialState, bool manualReset, const char* name = nullptr,
                        const void* security = nullptr);
    virtual bool Set();
    virtual bool Reset();
    // Releases the threads waiting now (all of them for a manual event, one
    // for an auto event) and leaves the event not signalled.
    virtual bool Pulse();

    bool HasEvent() const { return state_ != nullptr; }

    // The most events one WaitAny takes.
    static constexpr std::uint32_t kMaximumWaitObjects = 64;

    // Waits until one of `count` events is signalled or `milliseconds` have
    // passed since `since`, a reading of the framework clock (kovTimerNow);
    // kInfinite waits without a limit. Gives kWaitObject0 + the index of the
    // first signalled event (an auto-reset event loses its signal to it),
    // kWaitTimeout, or kWaitFailed for no events, more than
    // kMaximumWaitObjects or one that was never created. The events must
    // outlive the wait.
    static std::uint32_t WaitAny(DEvent* const* events, std::uint32_t count, std::uint32_t milliseconds,
                                 std::uint32_t since);
    // Timed waits of WaitAny read the framework clock. A clock put in its
    // place (kovTimerSetClock) calls this whenever it moves, so that they
    // read it again.
    static void ClockMoved();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace dbtl
