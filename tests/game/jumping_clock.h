#pragma once

// The framework's clock for a run in the test's process: a microsecond
// further at every read, so that waits which spin on it end, and at once at
// a sleep's deadline, so that no frame is ever late and every frame is
// drawn. Other threads of the program (a music stream's worker) may read it
// too.
#include "base/kov/kovtimer.h"

#include <atomic>
#include <cstdint>

namespace gametest {

struct JumpingClock {
    explicit JumpingClock(uint64_t start = 9'000'000'000) : now(start) {}
    JumpingClock(const JumpingClock&) = delete;
    JumpingClock& operator=(const JumpingClock&) = delete;

    std::atomic<uint64_t> now;
    KOVRA_CLOCK clock{[](void* self) { return static_cast<JumpingClock*>(self)->now.fetch_add(1'000) + 1'000; },
        [](void* self, uint64_t deadline) {
            std::atomic<uint64_t>& now = static_cast<JumpingClock*>(self)->now;
            uint64_t seen = now.load();
            while (seen < deadline && !now.compare_exchange_weak(seen, deadline)) {
            }
        },
        this};
};

} // namespace gametest
