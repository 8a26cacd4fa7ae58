#include "platform/msw/modal.h"

#include "platform/msw/main_window.h"
#include "platform/msw/msw.h"

namespace msw {

void runModal(HWND window, HWND owner, ModalKeys keys)
{
    EnableWindow(owner, false);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (keys == ModalKeys::Dialog && IsDialogMessageW(window, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    EnableWindow(owner, true);
    ShowWindow(window, SW_HIDE);
    DestroyWindow(window);
    SetActiveWindow(owner);
    // The window's own close ends only this loop; the session's end must
    // also end every loop this one runs inside.
    if (message.message == WM_QUIT && static_cast<int32_t>(message.wParam) == KOV_MSW_SESSION_END_CODE)
        PostQuitMessage(KOV_MSW_SESSION_END_CODE);
}

} // namespace msw
