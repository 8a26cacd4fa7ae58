#pragma once

#include "platform/msw/backend.h"

#include <SDL.h>

#include <functional>
#include <mutex>
#include <unordered_map>

namespace msw {

// The back end of the running program: every top-level window is an SDL
// window, SDL's events become window messages, and the wait for input is
// SDL's. The window manager draws the frames, so only what it reports
// reaches the windows: its close box as WM_CLOSE, the input focus as
// activation. The session's end (the window manager's quit, SIGINT,
// SIGTERM) goes to the quit handler. SDL's video subsystem must be running
// while the back end is selected.
class SdlBackend final : public Backend {
public:
    // With `openglWindows` the SDL windows are made for OpenGL contexts
    // (not possible on SDL's dummy video driver).
    explicit SdlBackend(bool openglWindows);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    void setQuitHandler(std::function<void()> handler) { quit_ = std::move(handler); }

    uint32_t now() override;
    void screenSize(int32_t& width, int32_t& height) override;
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

private:
    void handle(const SDL_Event& event);
    HWND windowOfId(uint32_t id);

    bool opengl_;
    uint32_t wakeEvent_;
    std::function<void()> quit_;
    std::mutex mutex_;
    std::unordered_map<HWND, SDL_Window*> windows_;
};

} // namespace msw
