// Window system: from a window handle to the SDL window of its top-level window, and back.

#include "platform/win/sdl_window.h"

#include "platform/msw/backend.h"
#include "platform/msw/window_table.h"

#include <mutex>

SDL_Window* sdlWindowFromHwnd(HWND window)
{
    const std::shared_ptr<msw::Backend> backend = msw::currentBackend();
    if (!backend)
        return nullptr;
    HWND top = nullptr;
    {
        msw::detail::WindowTable& table = msw::detail::windows();
        std::lock_guard hold(table.mutex);
        top = msw::detail::topLevelOf(table, window);
    }
    return top ? backend->sdlWindow(top) : nullptr;
}

HWND hwndFromSdlWindow(SDL_Window* window)
{
    const std::shared_ptr<msw::Backend> backend = msw::currentBackend();
    if (!backend || !window)
        return nullptr;
    std::vector<HWND> topLevel;
    {
        msw::detail::WindowTable& table = msw::detail::windows();
        std::lock_guard hold(table.mutex);
        topLevel = table.topLevel;
    }
    for (HWND candidate : topLevel) {
        if (backend->sdlWindow(candidate) == window)
            return candidate;
    }
    return nullptr;
}
