/*
 * Each wait hands out a queued SDL event first. With none queued, it lets virtual time run through
 * a pause, or runs exactly one step and polls again, or reports a stall when no steps are left.
 * then, pause and key only append steps, so all input happens in queue order, inside whichever
 * loop is waiting.
 */
#include "played_events.h"

#include "sdl_key_events.h"

#include "platform/msw/msw.h"
#include "platform/win/sdl_window.h"

#include <algorithm>
#include <utility>

namespace msw_test {

int PlayedEvents::waitEvent(SDL_Event& event, uint32_t timeout)
{
    if (SDL_PollEvent(&event))
        return 1;
    if (pauseLeft_ > 0) {
        // With a 300 ms timeout and 1000 ms left, the clock gains 300 and 700 remain, so one
        // wake-up is counted; the wait that ends the pause is not counted.
        const uint32_t passing = std::min(timeout, pauseLeft_);
        clock_ += passing;
        pauseLeft_ -= passing;
        if (pauseLeft_ > 0)
            ++wakeups_;
        return 0;
    }
    if (steps_.empty()) {
        stalled_ = true;
        return -1;
    }
    // Popped before it runs, so a step that opens a modal loop finds the next step already at the
    // front.
    const std::function<void()> step = std::move(steps_.front());
    steps_.pop_front();
    step();
    return SDL_PollEvent(&event) ? 1 : 0;
}

PlayedEvents& PlayedEvents::then(std::function<void()> step)
{
    steps_.push_back(std::move(step));
    return *this;
}

PlayedEvents& PlayedEvents::pause(uint32_t milliseconds)
{
    return then([this, milliseconds] { pauseLeft_ = milliseconds; });
}

PlayedEvents& PlayedEvents::key(SDL_Keycode key, bool shift)
{
    return then([key, shift] {
        pushKeyStroke(SDL_GetWindowID(sdlWindowFromHwnd(GetActiveWindow())), key, shiftIf(shift));
    });
}

} // namespace msw_test
