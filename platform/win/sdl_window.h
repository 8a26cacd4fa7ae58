#pragma once

#include "platform/win/wintypes.h"

struct SDL_Window;

// The SDL window behind a window handle. The window system registers how it
// finds the SDL window of its handles; without a registered lookup a handle
// is taken to be the SDL window itself (windows made directly on SDL).
using SdlWindowLookup = SDL_Window* (*)(HWND window);
void setSdlWindowLookup(SdlWindowLookup lookup);

SDL_Window* sdlWindowFromHwnd(HWND window);

// The handle of a window made directly on SDL, for use without the window
// system.
inline HWND hwndFromSdlWindow(SDL_Window* window)
{
    return reinterpret_cast<HWND>(window);
}
