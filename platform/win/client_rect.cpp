// Platform: the installed provider of client-area sizes, which GetClientRect asks first.

#include "platform/win/client_rect.h"

namespace {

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

bool providedClientSize(HWND window, uint32_t& width, uint32_t& height)
{
    const std::shared_ptr<ClientSizeProvider>& provider = installedProvider();
    return window && provider && provider->clientSize(window, width, height);
}

} // namespace win
