#pragma once

#include "platform/msw/msw_types.h"

namespace msw {

// Runs `window` as a modal window of `owner`: disables the owner, shows and
// updates the window, dispatches messages until WM_QUIT (the window's keys
// first offered to its dialog keyboard, IsDialogMessageW), then enables the
// owner, hides and destroys the window and makes the owner active again.
// The window's own quit message ends this loop only; the session's end
// (KOV_MSW_SESSION_END_CODE, or a quit message after msw::sessionEnded)
// is posted again for the loop around it.
void runModal(HWND window, HWND owner);

} // namespace msw
