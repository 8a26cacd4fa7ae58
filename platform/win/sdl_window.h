#pragma once

#include "platform/win/wintypes.h"

#include <SDL.h>

// On this platform a top-level window stands for the SDL window that the
// window system's SDL back end made for it (platform/msw/sdl_backend.h): the
// input layer and the OpenGL screen reach that SDL window through its
// handle. A child window stands for its top-level window's SDL window.

// Null for a handle that names no window, or a window without an SDL window
// (the synthetic back end makes none).
SDL_Window* sdlWindowFromHwnd(HWND window);
// The top-level window whose SDL window this is, or null.
HWND hwndFromSdlWindow(SDL_Window* window);
