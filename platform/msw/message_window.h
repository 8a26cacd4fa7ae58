#pragma once

#include "platform/msw/msw_types.h"

namespace msw {

// A message box made of the window system's own windows, for desktops
// where SDL cannot draw its box (it draws with the X server's core fonts,
// which a desktop may lack): a captioned window with the caption as its
// title, the body and an OK button (MB_OK) or Yes and No buttons (MB_YESNO),
// run modally over `owner` (may be null). Returns IDOK, IDYES or IDNO; its
// close box answers as its last button. The keyboard works it as a
// dialog's: the first button (OK, Yes) is the default one and starts with
// the focus, Enter presses the focused button, Space too, Tab and Shift+Tab
// move the focus between the buttons and Escape answers as the close box.
// The owner is left enabled or disabled as it was, and the focus goes back
// to the window that had it.
int32_t runMessageWindow(HWND owner, const char16_t* caption, const char16_t* body, UINT style);

} // namespace msw
