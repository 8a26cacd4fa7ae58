#pragma once

#include "platform/msw/backend.h"

#include <atomic>
#include <functional>

namespace msw {

// The back end of tests: nothing is drawn and nothing comes from outside.
// Time is a virtual clock that only the test moves; whenever a message loop,
// nested or not, finds its queue empty the idle hook runs, so a test plays
// the user from there. A loop that idles when the hook has nothing left to
// do would wait forever: the stall handler is called instead and every
// waiting loop ends as on WM_QUIT, so the test fails rather than hangs.
class SyntheticBackend final : public Backend {
public:
    static constexpr int32_t kDefaultFontUnit = 16;

    explicit SyntheticBackend(int32_t fontUnit = kDefaultFontUnit, int32_t screenWidth = 1280, int32_t screenHeight = 1024);

    // Returns false when it has nothing more to do.
    using IdleHook = std::function<bool()>;
    void setIdleHook(IdleHook hook);
    void setStallHandler(std::function<void()> handler);
    bool stalled() const { return stalled_; }

    void advance(uint32_t milliseconds) { clock_ += milliseconds; }
    void setCursorPos(POINT point) { cursor_ = point; }
    // A usable area smaller than the screen (a panel or a dock).
    void setUsableArea(int32_t width, int32_t height)
    {
        usableWidth_ = width;
        usableHeight_ = height;
    }

    uint32_t now() override { return clock_; }
    void screenSize(int32_t& width, int32_t& height) override;
    void usableArea(int32_t& width, int32_t& height) override;
    int32_t fontUnit() override { return fontUnit_; }
    void cursorPos(POINT& point) override { point = cursor_; }
    void windowCreated(HWND) override {}
    void windowDestroyed(HWND) override {}
    void windowChanged(HWND) override {}
    void windowActivated(HWND) override {}
    void pump() override {}
    bool wait(uint32_t timeout) override;
    void wake() override {}
    SDL_Window* sdlWindow(HWND) override { return nullptr; }
    // Only while a test plays the user through the idle hook.
    bool interactive() override { return static_cast<bool>(idle_); }

private:
    int32_t fontUnit_;
    int32_t screenWidth_;
    int32_t screenHeight_;
    int32_t usableWidth_;
    int32_t usableHeight_;
    std::atomic<uint32_t> clock_{0};
    POINT cursor_{0, 0};
    IdleHook idle_;
    std::function<void()> stall_;
    bool stalled_ = false;
};

} // namespace msw
