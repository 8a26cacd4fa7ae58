#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d/d3d9_caps.h"
#include "platform/d3d/d3d9_device_types.h"
#include "platform/d3d/d3d9_results.h"
#include "platform/win/client_rect.h"
#include "platform/win/wintypes.h"

namespace d3d9 {

// An OpenGL 3.3 core context and, when it has one, the window it shows in.
class GlContext {
public:
    virtual ~GlContext() = default;

    // Makes the context current on this thread; cheap when it already is.
    virtual void makeCurrent() = 0;
    virtual bool hasWindow() const = 0;
    // Size of the window's drawable in pixels; 0 x 0 without a window.
    virtual void drawableSize(uint32_t& width, uint32_t& height) = 0;
    // Shows what was drawn into the window's framebuffer (framebuffer 0).
    virtual void swap() = 0;
    // 0 shows at once, 1 waits for the vertical blank.
    virtual void setSwapInterval(int interval) = 0;

protected:
    // The context that the last makeCurrent on this thread made current.
    // Every context of the process is made current through makeCurrent, so
    // a context can tell from this whether it is without asking the driver,
    // which costs a lock and a process-id check on every draw.
    static const GlContext*& currentOnThread()
    {
        static thread_local const GlContext* current = nullptr;
        return current;
    }
};

// What the OpenGL back end needs of the machine's screen: display modes,
// windows and their client sizes, and contexts. Headless runs use EGL's
// surfaceless platform; interactive runs use SDL2 windows.
class GlScreen : public win::ClientSizeProvider {
public:
    virtual ~GlScreen() = default;

    virtual D3DDISPLAYMODE desktopMode() = 0;
    virtual std::vector<D3DDISPLAYMODE> modes() = 0;
    // A context that draws into `window`, or one without a window when
    // `window` is null (for adapter queries); null when none can be made.
    virtual std::unique_ptr<GlContext> createContext(HWND window) = 0;
    // Takes back a context made without a window whose state nobody changed
    // (it was only queried), so that a later createContext may hand it out
    // again instead of making another: making one costs a software driver
    // far more than keeping one. By default it is destroyed.
    virtual void recycleContext(std::unique_ptr<GlContext> context) { context.reset(); }
    // Shows `window` windowed, or full screen in the mode of the parameters.
    virtual HRESULT setMode(HWND window, const D3DPRESENT_PARAMETERS& params) = 0;
    // False while a full-screen window has lost the screen (minimised or
    // without the input focus).
    virtual bool ownsScreen(HWND window) = 0;
};

}  // namespace d3d9
