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

// Installs the provider GetClientRect asks; null restores the default, which
// takes a handle for the SDL window behind it and answers its drawable size.
void setClientSizeProvider(std::shared_ptr<ClientSizeProvider> provider);

} // namespace win

// The client rectangle of a window: left and top 0, right and bottom its
// width and height. False, with an empty rectangle, when the handle names no
// window.
bool GetClientRect(HWND window, RECT* rect);
