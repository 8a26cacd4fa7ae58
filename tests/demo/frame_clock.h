#pragma once

// The jumping clock installed as the framework's clock while it lives.
#include "tests/game/jumping_clock.h"

namespace demotest {

class FrameClock {
public:
    FrameClock() { kovTimerSetClock(&clock_.clock); }
    ~FrameClock() { kovTimerSetClock(nullptr); }
    FrameClock(const FrameClock&) = delete;
    FrameClock& operator=(const FrameClock&) = delete;

private:
    gametest::JumpingClock clock_{1'000'000'000};
};

} // namespace demotest
