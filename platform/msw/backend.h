#pragma once

#include "platform/msw/msw_types.h"

#include <cstdint>
#include <memory>

struct SDL_Window;

namespace msw {

// What the window system needs of the machine: a clock, the screen, the
// font unit, native windows for top-level windows and a way to wait for
// input. The window system calls it on the windows' thread, outside its own
// locks, so a back end may call the window functions back.
class Backend {
public:
    virtual ~Backend() = default;

    // Milliseconds on a clock that wraps at 2^32.
    virtual uint32_t now() = 0;
    virtual void screenSize(int32_t& width, int32_t& height) = 0;
    // The part of the screen windows may take (without panels and docks);
    // the whole screen unless the back end knows better.
    virtual void usableArea(int32_t& width, int32_t& height) { screenSize(width, height); }
    // The font unit a: the height in pixels of a line of dialog text.
    virtual int32_t fontUnit() = 0;
    virtual void cursorPos(POINT& point) = 0;

    // A top-level window was made (hidden), destroyed, or changed its
    // rectangle, text, visibility or enabled state.
    virtual void windowCreated(HWND window) = 0;
    virtual void windowDestroyed(HWND window) = 0;
    virtual void windowChanged(HWND window) = 0;
    // A top-level window became the active one.
    virtual void windowActivated(HWND window) = 0;

    // Turns waiting native input into posted messages, without waiting.
    virtual void pump() = 0;
    // The queue of this thread is empty and no timer is due: wait for input
    // for at most `timeout` milliseconds (kWaitForever: no limit). False
    // when nothing can ever arrive; the waiting loop then ends as on WM_QUIT.
    virtual bool wait(uint32_t timeout) = 0;
    // Another thread posted a message: a wait in progress returns.
    virtual void wake() = 0;

    // The SDL window behind a top-level window, or null.
    virtual SDL_Window* sdlWindow(HWND window) = 0;

    // Whether somebody can see a shown window and answer it. A dialog that
    // would wait for an answer nobody can give runs without being shown.
    virtual bool interactive() = 0;
};

inline constexpr uint32_t kWaitForever = 0xFFFFFFFFu;

// The back end of the process; null removes it (windows can then not be
// made). Select it before any window exists and remove it after the last.
void selectBackend(std::shared_ptr<Backend> backend);
std::shared_ptr<Backend> currentBackend();

// The session's end (the window system's quit, a session signal, a window
// the window system destroyed) is noted until another back end is
// selected: the quit message that brings it ends the loop that takes it,
// while a loop or a main window that comes afterwards still learns of it.
void noteSessionEnd();
bool sessionEnded();

// The font unit a of the current back end (0 without one).
int32_t fontUnit();

} // namespace msw
