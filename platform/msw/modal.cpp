#include "platform/msw/modal.h"

#include "platform/msw/backend.h"
#include "platform/msw/main_window.h"
#include "platform/msw/msw.h"

namespace msw {

void runModal(HWND window, HWND owner)
{
    EnableWindow(owner, false);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(window, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    EnableWindow(owner, true);
    ShowWindow(window, SW_HIDE);
    DestroyWindow(window);
    SetActiveWindow(owner);
    // The window's own close ends only this loop; the session's end must
    // also end every loop this one runs inside, even when the window's own
    // quit code came after it and took its place.
    if (message.message == WM_QUIT && (static_cast<int32_t>(message.wParam) == KOV_MSW_SESSION_END_CODE || sessionEnded()))
        PostQuitMessage(KOV_MSW_SESSION_END_CODE);
}

} // namespace msw
