#pragma once

#include "platform/msw/msw_types.h"

namespace msw {

// What a modal window's loop does with the keys: hands them to the windows
// they are posted to, or first offers them to the window's dialog keyboard
// (IsDialogMessageW: Tab, Enter, Space and Escape).
enum class ModalKeys { Plain, Dialog };

// Runs `window` as a modal window of `owner`: disables the owner, shows and
// updates the window, dispatches messages until WM_QUIT, then enables the
// owner, hides and destroys the window and makes the owner active again.
// The window's own quit message ends this loop only; the session's end
// (KOV_MSW_SESSION_END_CODE) is posted again for the loop around it.
void runModal(HWND window, HWND owner, ModalKeys keys = ModalKeys::Plain);

} // namespace msw
