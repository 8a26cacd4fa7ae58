#pragma once

#include "platform/msw/backend.h"

#include <memory>
#include <utility>

namespace msw_test {

// A back end that hands every call to another one; a test's back end
// derives from it and overrides only what it watches or changes.
class ForwardingBackend : public msw::Backend {
public:
    explicit ForwardingBackend(std::shared_ptr<msw::Backend> inner) : inner_(std::move(inner)) {}

    uint32_t now() override { return inner_->now(); }
    void screenSize(int32_t& width, int32_t& height) override { inner_->screenSize(width, height); }
    void usableArea(int32_t& width, int32_t& height) override { inner_->usableArea(width, height); }
    int32_t fontUnit() override { return inner_->fontUnit(); }
    void cursorPos(POINT& point) override { inner_->cursorPos(point); }
    void windowCreated(HWND window) override { inner_->windowCreated(window); }
    void windowDestroyed(HWND window) override { inner_->windowDestroyed(window); }
    void windowChanged(HWND window) override { inner_->windowChanged(window); }
    void windowActivated(HWND window) override { inner_->windowActivated(window); }
    void pump() override { inner_->pump(); }
    bool wait(uint32_t timeout) override { return inner_->wait(timeout); }
    void wake() override { inner_->wake(); }
    SDL_Window* sdlWindow(HWND window) override { return inner_->sdlWindow(window); }
    bool interactive() override { return inner_->interactive(); }

private:
    std::shared_ptr<msw::Backend> inner_;
};

} // namespace msw_test
