/*
 * Implements the OpenGL screen on SDL2. It converts display modes between SDL and Direct3D, maps
 * window handles to SDL windows through the resolver, and makes 3.3 core contexts. A context draws
 * either into an application window or, when no handle is given, into a hidden 1×1 window made
 * only to hold it. Window creation, context creation, making a context current and setting the
 * swap interval go through the display call when one is set. SdlContext keeps the window, the
 * context and whether it owns the window, and it undoes all three on destruction.
 */
#include "platform/d3d/gl/sdl_screen.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <type_traits>

namespace d3d9 {

namespace {

// Runs `call` through the display call. The call may be left for the end of
// the run without returning, so it must own nothing that needs destroying.
// Written twice (see msw::callWatchingX11Display): the graphics layer
// cannot include the window system.
template <class Call>
void onDisplay(SdlDisplayCall displayCall, Call&& call)
{
    // With no display call the call runs directly on the caller's stack.
    if (!displayCall) {
        call();
        return;
    }
    // The lambda captures nothing, so it converts to the plain function pointer the display call
    // takes; `data` is the address of `call`, which stays alive on this frame while the display
    // call runs.
    displayCall([](void* data) { (*static_cast<std::remove_reference_t<Call>*>(data))(); }, &call);
}

D3DFORMAT formatOf(uint32_t sdlFormat)
{
    // Every format other than the two 16-bit ones reports X8R8G8B8.
    switch (sdlFormat) {
    case SDL_PIXELFORMAT_RGB565: return D3DFMT_R5G6B5;
    case SDL_PIXELFORMAT_RGB555: return D3DFMT_X1R5G5B5;
    default: return D3DFMT_X8R8G8B8;
    }
}

D3DDISPLAYMODE modeOf(const SDL_DisplayMode& mode)
{
    return D3DDISPLAYMODE{static_cast<uint32_t>(mode.w), static_cast<uint32_t>(mode.h),
                          static_cast<uint32_t>(mode.refresh_rate), formatOf(mode.format)};
}

uint32_t sdlFormatOf(D3DFORMAT format)
{
    // A1R5G5B5 shares RGB555, so its alpha bit is not kept; every other format, 32-bit ones
    // included, asks for RGB888.
    switch (format) {
    case D3DFMT_R5G6B5: return SDL_PIXELFORMAT_RGB565;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: return SDL_PIXELFORMAT_RGB555;
    default: return SDL_PIXELFORMAT_RGB888;
    }
}

class SdlContext : public GlContext {
public:
    // `ownedWindow` is a hidden window made only to hold the context.
    SdlContext(SDL_Window* window, SDL_GLContext context, bool ownedWindow, SdlDisplayCall displayCall)
        : window_(window), context_(context), ownedWindow_(ownedWindow), displayCall_(displayCall)
    {
    }

    ~SdlContext() override
    {
        // Unbinds only when this context is current on the calling thread, so destroying one
        // context leaves another thread's binding alone.
        if (SDL_GL_GetCurrentContext() == context_) SDL_GL_MakeCurrent(window_, nullptr);
        // Clears the thread's record so it never names a deleted context.
        if (currentOnThread() == this) currentOnThread() = nullptr;
        SDL_GL_DeleteContext(context_);
        // Only the hidden window is destroyed; an application window stays with the window layer.
        if (ownedWindow_) SDL_DestroyWindow(window_);
    }

    void makeCurrent() override
    {
        // Skips the display call when this context and window are already current.
        if (SDL_GL_GetCurrentContext() != context_ || SDL_GL_GetCurrentWindow() != window_) {
            onDisplay(displayCall_, [this] { SDL_GL_MakeCurrent(window_, context_); });
        }
        // Recorded even when the SDL call was skipped.
        currentOnThread() = this;
    }

    bool hasWindow() const override { return !ownedWindow_; }

    void drawableSize(uint32_t& width, uint32_t& height) override
    {
        int w = 0, h = 0;
        // A hidden window reports 0×0.
        if (!ownedWindow_) SDL_GL_GetDrawableSize(window_, &w, &h);
        width = static_cast<uint32_t>(w);
        height = static_cast<uint32_t>(h);
    }

    void swap() override
    {
        if (!ownedWindow_) SDL_GL_SwapWindow(window_);
    }

    void setSwapInterval(int interval) override
    {
        onDisplay(displayCall_, [interval] { SDL_GL_SetSwapInterval(interval); });
    }

private:
    SDL_Window* window_;
    SDL_GLContext context_;
    bool ownedWindow_;
    SdlDisplayCall displayCall_;
};

}  // namespace

D3DDISPLAYMODE SdlScreen::desktopMode()
{
    SDL_DisplayMode mode{};
    // Falls back to 640×480 at 60 Hz when SDL cannot give the desktop mode.
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return D3DDISPLAYMODE{640, 480, 60, D3DFMT_X8R8G8B8};
    return modeOf(mode);
}

std::vector<D3DDISPLAYMODE> SdlScreen::modes()
{
    std::vector<D3DDISPLAYMODE> list;
    // A negative count from an SDL error runs no loop and gives an empty list; modes SDL fails to
    // return are skipped.
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) == 0) list.push_back(modeOf(mode));
    }
    return list;
}

bool SdlScreen::clientSize(HWND window, uint32_t& width, uint32_t& height)
{
    SDL_Window* sdlWindow = window ? resolver_(window) : nullptr;
    if (!sdlWindow) return false;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(sdlWindow, &w, &h);
    // A zero size, as a minimised window may report, is clamped to 1, so 0×0 becomes 1×1.
    width = static_cast<uint32_t>(w > 0 ? w : 1);
    height = static_cast<uint32_t>(h > 0 ? h : 1);
    return true;
}

std::unique_ptr<GlContext> SdlScreen::createContext(HWND window)
{
    SDL_Window* sdlWindow = window ? resolver_(window) : nullptr;
    // A handle that does not resolve fails; only a null handle leads to a hidden window.
    if (window && !sdlWindow) return nullptr;
    const bool ownedWindow = sdlWindow == nullptr;
    // These attributes are SDL's global state and must be set before the window and context are
    // made, since both read them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (ownedWindow) {
        // The first window made for OpenGL loads the system's library.
        onDisplay(displayCall_,
                  [&sdlWindow] { sdlWindow = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN); });
        if (!sdlWindow) return nullptr;
    }
    SDL_GLContext context = nullptr;
    onDisplay(displayCall_, [&context, sdlWindow] { context = SDL_GL_CreateContext(sdlWindow); });
    if (!context) {
        // Destroys the hidden window made above, so a failed context leaves no window behind.
        if (ownedWindow) SDL_DestroyWindow(sdlWindow);
        return nullptr;
    }
    auto made = std::make_unique<SdlContext>(sdlWindow, context, ownedWindow, displayCall_);
    // The context must be current before epoxy can read the version.
    made->makeCurrent();
    // Epoxy reports major×10+minor, so 3.3 gives 33; below that the unique pointer is dropped,
    // destroying the context and any hidden window.
    if (epoxy_gl_version() < 33) return nullptr;
    return made;
}

HRESULT SdlScreen::setMode(HWND window, const D3DPRESENT_PARAMETERS& params)
{
    SDL_Window* sdlWindow = window ? resolver_(window) : nullptr;
    if (!sdlWindow) return D3DERR_INVALIDCALL;
    // Windowed mode only leaves full screen; the size is not changed.
    if (params.Windowed) return SDL_SetWindowFullscreen(sdlWindow, 0) == 0 ? D3D_OK : D3DERR_NOTAVAILABLE;
    SDL_DisplayMode mode{sdlFormatOf(params.BackBufferFormat), static_cast<int>(params.BackBufferWidth),
                         static_cast<int>(params.BackBufferHeight),
                         static_cast<int>(params.FullScreen_RefreshRateInHz), nullptr};
    // The mode is set on the window before the switch to full screen, so the switch uses it.
    if (SDL_SetWindowDisplayMode(sdlWindow, &mode) != 0) return D3DERR_NOTAVAILABLE;
    return SDL_SetWindowFullscreen(sdlWindow, SDL_WINDOW_FULLSCREEN) == 0 ? D3D_OK : D3DERR_NOTAVAILABLE;
}

bool SdlScreen::ownsScreen(HWND window)
{
    SDL_Window* sdlWindow = window ? resolver_(window) : nullptr;
    if (!sdlWindow) return false;
    const uint32_t flags = SDL_GetWindowFlags(sdlWindow);
    // A window that is not full screen always owns the screen; a full-screen one owns it only
    // while not minimised and holding input focus.
    if (!(flags & SDL_WINDOW_FULLSCREEN)) return true;
    return !(flags & SDL_WINDOW_MINIMIZED) && (flags & SDL_WINDOW_INPUT_FOCUS);
}

}  // namespace d3d9
