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

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace dbtl
