#pragma once

#include "platform/win/wintypes.h"

#include <SDL.h>

// On this platform a window handle is the SDL window behind it.
inline HWND hwndFromSdlWindow(SDL_Window* window)
{
    return reinterpret_cast<HWND>(window);
}

inline SDL_Window* sdlWindowFromHwnd(HWND window)
{
    return reinterpret_cast<SDL_Window*>(window);
}
