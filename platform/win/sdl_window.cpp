/*
 * Maps window handles to SDL windows through a lookup held in an atomic, falling back to treating
 * the handle as the SDL window.
 */
#include "platform/win/sdl_window.h"

#include <atomic>

namespace {

std::atomic<SdlWindowLookup> registeredLookup{nullptr};

} // namespace

void setSdlWindowLookup(SdlWindowLookup lookup)
{
    registeredLookup = lookup;
}

SDL_Window* sdlWindowFromHwnd(HWND window)
{
    if (const SdlWindowLookup lookup = registeredLookup.load())
        return lookup(window);
    return reinterpret_cast<SDL_Window*>(window);
}
