#pragma once

#include "platform/msw/sdl_backend.h"

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <functional>

namespace msw_test {

// SDL's time and events as a test plays them to the SDL back end. Time is
// a virtual clock that passes only while a loop waits. A loop that would
// wait with no event queued runs the next step (one per wait, so steps
// reach into modal windows earlier steps opened), or lets time pass while a
// pause lasts, as far as the loop's timeout goes. A loop that would wait
// after the last step ends as on WM_QUIT, and `stalled` says so.
class PlayedEvents final : public msw::SdlEventSource {
public:
    uint32_t now() override { return clock_; }
    int waitEvent(SDL_Event& event, uint32_t timeout) override;

    PlayedEvents& then(std::function<void()> step);
    // The user does nothing for this long.
    PlayedEvents& pause(uint32_t milliseconds);
    // A key pressed and released on the active window, Shift held round it
    // when `shift`: SDL key events for its SDL window.
    PlayedEvents& key(SDL_Keycode key, bool shift = false);

    bool stalled() const { return stalled_; }
    bool finished() const { return steps_.empty(); }
    // How many waits ended while pauses lasted: the loops' wake-ups with no
    // input.
    uint32_t wakeupsInPauses() const { return wakeups_; }

private:
    std::deque<std::function<void()>> steps_;
    uint32_t clock_ = 1;
    uint32_t pauseLeft_ = 0;
    uint32_t wakeups_ = 0;
    bool stalled_ = false;
};

} // namespace msw_test
