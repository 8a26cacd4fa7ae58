#pragma once

#include <SDL.h>

namespace msw {

// Under SDL's X11 video driver Xlib ends the process from its own error
// handlers: exit() when the connection to the display is lost, and exit()
// for any protocol error, such as a request on a window that another client
// destroyed. The exit hooks then run into SDL's shut-down, which waits on
// the dead connection for ever or trips over Xlib's lock held around the
// handler. This takes both handlers over: a lost connection calls `lost`,
// which must not return; protocol errors are ignored (a window destroyed
// behind our back is dealt with when its destruction is reported, see
// x11DestroyedWindow). Does nothing when SDL will not use X11. A child
// process that a library forks (SDL's message box) runs none of `lost`: a
// lost connection there ends it at once with _exit(1).
//
// Called before SDL's video starts (so that SDL, which puts back at its
// shut-down the handler it found, puts back ours) and again once it has
// started: SDL's start puts in a protocol error handler of its own, which
// asks the display for its modes from inside the handler and so waits for
// ever on Xlib's lock (the game's next frame drawn on a window that another
// client destroyed never returns).
void watchX11Display(void (*lost)());

// Whether an X server answers at the display `name` (a connection is
// opened and closed again). False when Xlib cannot be loaded.
bool x11DisplayAnswers(const char* name);

// The X11 window behind an SDL window, or 0 (no X11 window).
unsigned long x11WindowOf(SDL_Window* window);

// The X11 window whose destruction an SDL_SYSWMEVENT reports, or 0.
unsigned long x11DestroyedWindow(const SDL_Event& event);

} // namespace msw
