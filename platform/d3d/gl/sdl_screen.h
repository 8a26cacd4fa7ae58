#pragma once

#include <functional>
#include <memory>

#include "platform/d3d/gl/gl_screen.h"

struct SDL_Window;

namespace d3d9 {

// The SDL window a window handle stands for, or null. The window layer
// decides what handles point at; its windows must be made with
// SDL_WINDOW_OPENGL.
using SdlWindowResolver = std::function<SDL_Window*(HWND)>;

// Runs call(data), a call of SDL's that makes a window or a context for
// OpenGL, or makes one current. The system's OpenGL library may talk to the
// display there behind the window system's back; the window system watches
// such calls (see msw::callWatchingX11Display). Null: they are made as they
// are.
using SdlDisplayCall = void (*)(void (*call)(void*), void* data);

// A screen with a display, through SDL2: contexts draw into SDL windows and
// presenting swaps them. SDL's video subsystem must be initialised while the
// screen is used.
class SdlScreen : public GlScreen {
public:
    explicit SdlScreen(SdlWindowResolver resolver, SdlDisplayCall displayCall = nullptr)
        : resolver_(std::move(resolver)), displayCall_(displayCall)
    {
    }

    D3DDISPLAYMODE desktopMode() override;
    std::vector<D3DDISPLAYMODE> modes() override;
    bool clientSize(HWND window, uint32_t& width, uint32_t& height) override;
    std::unique_ptr<GlContext> createContext(HWND window) override;
    HRESULT setMode(HWND window, const D3DPRESENT_PARAMETERS& params) override;
    bool ownsScreen(HWND window) override;

private:
    SdlWindowResolver resolver_;
    SdlDisplayCall displayCall_;
};

}  // namespace d3d9
