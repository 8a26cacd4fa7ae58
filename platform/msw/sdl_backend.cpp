#include "platform/msw/sdl_backend.h"

#include "platform/msw/msw.h"

#include "base/kov/kovutf8.h"

#include <array>

namespace msw {

namespace {

constexpr int32_t SDL_FONT_UNIT = 16;

void syncWindow(SDL_Window* sdl, HWND window)
{
    std::array<char16_t, 256> title{};
    GetWindowTextW(window, title.data(), static_cast<int32_t>(title.size()));
    SDL_SetWindowTitle(sdl, kovUtf16ToUtf8(title.data()).c_str());
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    const int width = client.right > 0 ? client.right : 1;
    const int height = client.bottom > 0 ? client.bottom : 1;
    int currentWidth = 0;
    int currentHeight = 0;
    SDL_GetWindowSize(sdl, &currentWidth, &currentHeight);
    if (currentWidth != width || currentHeight != height)
        SDL_SetWindowSize(sdl, width, height);
    SDL_SetWindowPosition(sdl, origin.x, origin.y);
    const bool shown = (SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN) != 0;
    if (IsWindowVisible(window) && !shown)
        SDL_ShowWindow(sdl);
    else if (!IsWindowVisible(window) && shown)
        SDL_HideWindow(sdl);
}

} // namespace

SdlBackend::SdlBackend(bool openglWindows) : opengl_(openglWindows), wakeEvent_(SDL_RegisterEvents(1)) {}

SdlBackend::~SdlBackend()
{
    for (const auto& [window, sdl] : windows_)
        SDL_DestroyWindow(sdl);
}

uint32_t SdlBackend::now()
{
    return SDL_GetTicks();
}

void SdlBackend::screenSize(int32_t& width, int32_t& height)
{
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        width = mode.w;
        height = mode.h;
    } else {
        width = 1024;
        height = 768;
    }
}

int32_t SdlBackend::fontUnit()
{
    return SDL_FONT_UNIT;
}

void SdlBackend::cursorPos(POINT& point)
{
    int x = 0;
    int y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    point = POINT{x, y};
}

void SdlBackend::windowCreated(HWND window)
{
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (opengl_)
        flags |= SDL_WINDOW_OPENGL;
    if ((GetWindowLongPtrW(window, GWL_STYLE) & WS_CAPTION) != WS_CAPTION)
        flags |= SDL_WINDOW_BORDERLESS;
    SDL_Window* sdl = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1, flags);
    if (!sdl)
        return;
    SDL_SetWindowData(sdl, "hwnd", window);
    {
        std::lock_guard hold(mutex_);
        windows_[window] = sdl;
    }
    syncWindow(sdl, window);
}

void SdlBackend::windowDestroyed(HWND window)
{
    SDL_Window* sdl = nullptr;
    {
        std::lock_guard hold(mutex_);
        const auto found = windows_.find(window);
        if (found == windows_.end())
            return;
        sdl = found->second;
        windows_.erase(found);
    }
    SDL_DestroyWindow(sdl);
}

void SdlBackend::windowChanged(HWND window)
{
    if (SDL_Window* sdl = sdlWindow(window))
        syncWindow(sdl, window);
}

void SdlBackend::windowActivated(HWND window)
{
    if (SDL_Window* sdl = sdlWindow(window))
        SDL_RaiseWindow(sdl);
}

HWND SdlBackend::windowOfId(uint32_t id)
{
    SDL_Window* sdl = SDL_GetWindowFromID(id);
    return sdl ? static_cast<HWND>(SDL_GetWindowData(sdl, "hwnd")) : nullptr;
}

void SdlBackend::handle(const SDL_Event& event)
{
    if (event.type == SDL_QUIT) {
        if (quit_)
            quit_();
        return;
    }
    if (event.type != SDL_WINDOWEVENT)
        return;
    const HWND window = windowOfId(event.window.windowID);
    if (!window)
        return;
    switch (event.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
        PostMessageW(window, WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (GetActiveWindow() != window)
            SetActiveWindow(window);
        break;
    default:
        break;
    }
}

void SdlBackend::pump()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
        handle(event);
}

bool SdlBackend::wait(uint32_t timeout)
{
    if (timeout == kWaitForever)
        SDL_WaitEvent(nullptr);
    else
        SDL_WaitEventTimeout(nullptr, static_cast<int>(timeout));
    return true;
}

void SdlBackend::wake()
{
    SDL_Event event{};
    event.type = wakeEvent_;
    SDL_PushEvent(&event);
}

SDL_Window* SdlBackend::sdlWindow(HWND window)
{
    std::lock_guard hold(mutex_);
    const auto found = windows_.find(window);
    return found == windows_.end() ? nullptr : found->second;
}

} // namespace msw
