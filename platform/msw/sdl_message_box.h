#pragma once

#include <cstdint>

namespace msw {

// The message box of interactive runs, for the framework's message-box hook
// (kovMswSetMessageBox): SDL's message box over the owner's SDL window, with
// an OK button or Yes and No buttons. The owner is disabled while it is
// shown. It shows before SDL's video starts as well. Where SDL cannot show
// one, the window system's own box (runMessageWindow) stands in when
// somebody can answer it; otherwise (no display) the box goes to standard
// error (kovMswTextMessageBox).
int32_t showSdlMessageBox(void* owner, const char16_t* caption, const char16_t* body, uint32_t style);

} // namespace msw
