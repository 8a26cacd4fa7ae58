#pragma once

// The framework's clock for a run in the test's process: a microsecond
// further at every read, so that waits which spin on it end, and at once at
// a sleep's deadline, so that no frame is ever late and every frame is
// drawn.
#include "base/kov/kovtimer.h"

#include <atomic>
#include <cstdint>

namespace demotest {

class FrameClock {
public:
    FrameClock() { kovTimerSetClock(&clock_); }
    ~FrameClock() { kovTimerSetClock(nullptr); }
    FrameClock(const FrameClock&) = delete;
    FrameClock& operator=(const FrameClock&) = delete;

private:
    // Other threads of the program may read it too.
    std::atomic<uint64_t> now_{1'000'000'000};
    KOVRA_CLOCK clock_{[](void* self) { return static_cast<FrameClock*>(self)->now_ += 1'000; },
        [](void* self, uint64_t deadline) {
            std::atomic<uint64_t>& now = static_cast<FrameClock*>(self)->now_;
            uint64_t seen = now.load();
            while (seen < deadline && !now.compare_exchange_weak(seen, deadline)) {
            }
        },
        this};
};

} // namespace demotest
