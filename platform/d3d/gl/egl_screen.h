#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d/gl/gl_screen.h"

namespace d3d9 {

// The machine a headless screen pretends to be: its desktop, the full-screen
// modes it offers and the client size of every window.
struct HeadlessScreenSettings {
    D3DDISPLAYMODE desktop{1024, 768, 60, D3DFMT_X8R8G8B8};
    std::vector<D3DDISPLAYMODE> modes{
        {640, 480, 60, D3DFMT_X8R8G8B8}, {800, 600, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_X8R8G8B8},
        {640, 480, 60, D3DFMT_R5G6B5},   {800, 600, 60, D3DFMT_R5G6B5},   {1024, 768, 60, D3DFMT_R5G6B5}};
    uint32_t clientWidth = 640;
    uint32_t clientHeight = 480;
    // When set, the client size of a window comes from the window system
    // (false: the handle names no window) instead of the two fields above.
    std::function<bool(HWND window, uint32_t& width, uint32_t& height)> windowSize;
};

// A screen without a display: contexts come from EGL's surfaceless Mesa
// platform, every non-null window handle is a window of the configured
// client size (or of the size the window system gives), and presenting
// shows nothing.
class HeadlessScreen : public GlScreen {
public:
    explicit HeadlessScreen(HeadlessScreenSettings settings);
    ~HeadlessScreen() override;

    D3DDISPLAYMODE desktopMode() override { return settings_.desktop; }
    std::vector<D3DDISPLAYMODE> modes() override { return settings_.modes; }
    bool clientSize(HWND window, uint32_t& width, uint32_t& height) override;
    // Every context is surfaceless, so one context serves any window: the
    // process's spare one (the probe's or a recycled one) when there is one.
    std::unique_ptr<GlContext> createContext(HWND window) override;
    void recycleContext(std::unique_ptr<GlContext> context) override;
    HRESULT setMode(HWND window, const D3DPRESENT_PARAMETERS& params) override;
    bool ownsScreen(HWND) override { return ownsScreen_; }

    // Lets a test take the screen from full-screen devices and give it back,
    // as another program would.
    void setOwnsScreen(bool owns) { ownsScreen_ = owns; }
    void setClientSize(uint32_t width, uint32_t height);

private:
    HeadlessScreenSettings settings_;
    void* display_ = nullptr;
    bool ownsScreen_ = true;
};

// Why headless OpenGL 3.3 through EGL's surfaceless platform cannot run on
// this machine, or an empty text when it can. Probed once; the context the
// probe made is kept as the process's spare for the first headless screen.
const std::string& headlessGlUnavailableReason();

}  // namespace d3d9
