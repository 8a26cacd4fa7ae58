#pragma once

#include <cstdint>

namespace msw {

// The message box of interactive runs, for the framework's message-box hook
// (kovMswSetMessageBox): SDL's message box over the owner's SDL window, with
// an OK button or Yes and No buttons. The owner is disabled while it is
// shown. Where SDL cannot show one (no display), the box is written to
// standard error and answered with its first button, as headless runs do.
int32_t showSdlMessageBox(void* owner, const char16_t* caption, const char16_t* body, uint32_t style);

} // namespace msw
