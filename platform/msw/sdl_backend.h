#pragma once

#include "platform/msw/backend.h"
#include "platform/msw/window_painter.h"

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace msw {

// Where the SDL back end takes its time and its events: SDL's clock and
// SDL's wait for events in the program; a test may play both.
class SdlEventSource {
public:
    virtual ~SdlEventSource() = default;
    // Milliseconds on a clock that wraps at 2^32.
    virtual uint32_t now() = 0;
    // Takes the next event, waiting for one at most `timeout` milliseconds
    // (kWaitForever: no limit): 1 with an event, 0 without one, -1 when
    // none can ever come (the waiting loop then ends as on WM_QUIT).
    virtual int waitEvent(SDL_Event& event, uint32_t timeout) = 0;
};

// The back end of the running program: every top-level window is an SDL
// window (its client area), SDL's events become window messages and SDL's
// clock is the clock. Windows the painter draws (dialogs) get plain SDL
// windows; the others get OpenGL-capable ones where the video driver has
// OpenGL, for the game's screen.
//
// Events: a window's close box posts WM_SYSCOMMAND / SC_CLOSE; SDL_QUIT (the
// window system's quit) and a session signal the pump takes (SIGINT,
// SIGTERM, SIGHUP; see watchSessionSignals) end the session, each with its
// line in the log: they go to the quit handler or, without one, post
// WM_CLOSE to the newest visible top-level window; focus changes activate
// and deactivate; moves and size changes update the window (WM_MOVE,
// WM_SIZE); mouse input goes to the painter for its windows and becomes
// WM_MOUSEMOVE, WM_LBUTTONDOWN and WM_LBUTTONUP for the others. Disabled
// windows get no input. Key events reach the input layer through its own
// event watch; on the painter's windows (dialogs) the keys of the dialogs'
// keyboard (Tab, Enter, Escape, Space, the arrows, Home, End, Page Up, Page
// Down, F4, Shift, Ctrl and Alt) also become WM_KEYDOWN and WM_KEYUP; when
// such a window loses the focus, Shift, Ctrl and Alt go up. A native window
// that the window system destroyed behind our back (X11 reports it through
// SDL_SYSWMEVENT, see watchX11Display) ends the session as SDL_QUIT does.
//
// Waiting: before a loop waits, the painter brings its visible windows up
// to date (it draws only a picture that changed); the wait then lasts until
// input, a post or the next timer, and only while a window's picture may
// still settle (the painter wants frames) is it cut to a frame's time. An
// idle dialog costs no drawing and no waking. A window shown, exposed or
// resized is drawn whole again.
class SdlBackend final : public Backend {
public:
    // Starts SDL's video subsystem for the back end's lifetime. Without an
    // event source, SDL's own clock and event wait.
    explicit SdlBackend(std::shared_ptr<WindowPainter> painter = nullptr, std::shared_ptr<SdlEventSource> events = nullptr);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // False when SDL's video could not start; windows can then not be made.
    bool ready() const { return ready_; }
    // Paints every visible window of the painter now (each is drawn only
    // when its picture changed, see WindowPainter::paint).
    void paintAll();
    // Replaces what SDL_QUIT does: the program's main window takes the end
    // of the session itself (WM_CLOSE and, in network play, the quit
    // request).
    void setQuitHandler(std::function<void()> handler) { quit_ = std::move(handler); }
    // The native window of `window` is gone: it is no longer drawn or
    // changed, the reason is logged, and the session ends (as on SDL_QUIT),
    // since the window can never be shown or answered again. The window
    // itself lives on until it is destroyed as usual.
    void nativeLost(HWND window);

    uint32_t now() override;
    void screenSize(int32_t& width, int32_t& height) override;
    void usableArea(int32_t& width, int32_t& height) override;
    int32_t fontUnit() override;
    void cursorPos(POINT& point) override;
    void windowCreated(HWND window) override;
    void windowDestroyed(HWND window) override;
    void windowChanged(HWND window) override;
    void windowActivated(HWND window) override;
    void pump() override;
    bool wait(uint32_t timeout) override;
    void wake() override;
    SDL_Window* sdlWindow(HWND window) override;
    // With a painter for the dialogs, on a video driver that shows windows.
    bool interactive() override;

private:
    struct Native {
        SDL_Window* window;
        bool painted;
        std::string title;
        bool lost = false;
    };
    void handle(const SDL_Event& event);
    void endSession();
    void handleWindowEvent(HWND window, const SDL_WindowEvent& event);
    void invalidate(HWND window);
    bool anyWantsFrames() const;
    void postKey(HWND window, const SDL_KeyboardEvent& event);
    void releaseModifiers(HWND window);
    void postMouse(HWND window, const SDL_Event& event);
    HWND windowOf(uint32_t id) const;
    bool anyPaintedVisible() const;

    std::shared_ptr<WindowPainter> painter_;
    std::shared_ptr<SdlEventSource> events_;
    std::function<void()> quit_;
    bool ready_;
    uint32_t wakeEvent_;
    uint32_t lastPaint_ = 0;
    std::unordered_map<HWND, Native> natives_;
    std::unordered_map<uint32_t, HWND> byId_;
};

} // namespace msw
