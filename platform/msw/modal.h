#pragma once

#include "platform/msw/msw_types.h"

namespace msw {

// Runs `window` as a modal window of `owner`: disables the owner, shows and
// updates the window, dispatches messages until WM_QUIT (which ends this
// loop only), then enables the owner, hides and destroys the window and
// makes the owner active again.
void runModal(HWND window, HWND owner);

} // namespace msw
