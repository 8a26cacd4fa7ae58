#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace msw_test {

// A key pressed and released on an SDL window as the keyboard would put it
// in SDL's queue: the `held` keys go down before it in their order and up
// after it in the reverse order. False once SDL's queue refuses an event.
inline bool pushKeyStroke(uint32_t window, SDL_Keycode key, const std::vector<SDL_Keycode>& held = {})
{
    const auto push = [window](SDL_Keycode code, uint32_t type) {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = window;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = code;
        return SDL_PushEvent(&event) == 1;
    };
    for (const SDL_Keycode code : held) {
        if (!push(code, SDL_KEYDOWN))
            return false;
    }
    if (!push(key, SDL_KEYDOWN) || !push(key, SDL_KEYUP))
        return false;
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
        if (!push(*it, SDL_KEYUP))
            return false;
    }
    return true;
}

// The keys held round a key: Shift or nothing.
inline std::vector<SDL_Keycode> shiftIf(bool shift)
{
    return shift ? std::vector<SDL_Keycode>{SDLK_LSHIFT} : std::vector<SDL_Keycode>{};
}

} // namespace msw_test
