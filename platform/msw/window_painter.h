#pragma once

#include "platform/msw/msw_types.h"

#include <SDL.h>

#include <cstdint>

namespace msw {

// Draws top-level windows with their controls into their SDL windows and
// turns the user's input on them into what the controls do. The SDL back
// end asks it which windows it draws before making their SDL windows; the
// others (the game's main window) are drawn by their program.
class WindowPainter {
public:
    virtual ~WindowPainter() = default;

    virtual bool paints(HWND window) = 0;
    // The font unit a of the text it draws.
    virtual int32_t fontUnit() = 0;
    virtual void attach(HWND window, SDL_Window* sdlWindow) = 0;
    virtual void detach(HWND window) = 0;
    // Mouse, keyboard and text events of a window it draws.
    virtual void input(HWND window, const SDL_Event& event) = 0;
    // Brings the window's picture up to date: it is drawn and shown only
    // when it changed since it was last shown, or was lost meanwhile.
    virtual void paint(HWND window) = 0;
    // What the window showed is lost (exposed again, resized): its next
    // paint shows it whole.
    virtual void invalidate(HWND window) = 0;
    // Whether the window's picture may still change without new input (it
    // has input left to take, or changed lately and may not have settled):
    // the loop then paints it again soon instead of waiting for input.
    virtual bool wantsFrames(HWND window) = 0;
};

} // namespace msw
