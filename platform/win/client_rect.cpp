#include "platform/win/client_rect.h"

#include "platform/win/sdl_window.h"

namespace {

class SdlClientSize : public win::ClientSizeProvider {
public:
    bool clientSize(HWND window, uint32_t& width, uint32_t& height) override
    {
        if (!window)
            return false;
        int w = 0;
        int h = 0;
        SDL_GL_GetDrawableSize(sdlWindowFromHwnd(window), &w, &h);
        width = static_cast<uint32_t>(w > 0 ? w : 0);
        height = static_cast<uint32_t>(h > 0 ? h : 0);
        return true;
    }
};

std::shared_ptr<win::ClientSizeProvider>& installedProvider()
{
    static std::shared_ptr<win::ClientSizeProvider> provider;
    return provider;
}

} // namespace

namespace win {

void setClientSizeProvider(std::shared_ptr<ClientSizeProvider> provider)
{
    installedProvider() = std::move(provider);
}

} // namespace win

bool GetClientRect(HWND window, RECT* rect)
{
    if (!rect)
        return false;
    *rect = RECT{0, 0, 0, 0};
    static SdlClientSize sdlWindows;
    win::ClientSizeProvider& provider = installedProvider() ? *installedProvider() : sdlWindows;
    uint32_t width = 0;
    uint32_t height = 0;
    if (!provider.clientSize(window, width, height))
        return false;
    rect->right = static_cast<int32_t>(width);
    rect->bottom = static_cast<int32_t>(height);
    return true;
}
