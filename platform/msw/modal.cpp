#include "platform/msw/modal.h"

#include "platform/msw/msw.h"

namespace msw {

void runModal(HWND window, HWND owner)
{
    EnableWindow(owner, false);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    EnableWindow(owner, true);
    ShowWindow(window, SW_HIDE);
    DestroyWindow(window);
    SetActiveWindow(owner);
}

} // namespace msw
