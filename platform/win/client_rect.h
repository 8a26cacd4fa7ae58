#pragma once

#include "platform/win/wintypes.h"

#include <cstdint>
#include <memory>

namespace win {

// Answers the size in pixels of a window's client area. The graphics back
// ends are providers too, so that the device, the graphics layer and the back
// end that draws into a window agree on its size.
class ClientSizeProvider {
public:
    virtual ~ClientSizeProvider() = default;

    // False when the handle names no window of this provider.
    virtual bool clientSize(HWND window, uint32_t& width, uint32_t& height) = 0;
};

// Installs the provider GetClientRect asks before the window system's own
// records; null removes it.
void setClientSizeProvider(std::shared_ptr<ClientSizeProvider> provider);

// The installed provider's answer; false when none is installed or it does
// not know the window.
bool providedClientSize(HWND window, uint32_t& width, uint32_t& height);

} // namespace win
