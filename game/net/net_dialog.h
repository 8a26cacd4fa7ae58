#pragma once

#include "platform/msw/msw_types.h"

#include <cstdint>

// The modeless dialogs of the network set-up, top-level windows of their own
// made before the main window: a caption (the game's title), a message in
// the static control NET_DIALOG_MESSAGE and, on the waiting dialog, a
// "キャンセル" button whose click, like the close box of either dialog,
// posts the quit message that ends the set-up.

// Resources: the dialog shown while waiting for the peer (hosting or
// joining) and the one shown while the connection is checked.
enum : uint16_t {
    NET_DIALOG_WAIT = 102,
    NET_DIALOG_CHECK = 104,
};

inline constexpr int32_t NET_DIALOG_MESSAGE = 1006;

class NetDialog {
public:
    // Shows the dialog and brings it to the top; made() tells whether it
    // could be made.
    NetDialog(uint16_t resource, const char16_t* text, const char16_t* caption);
    ~NetDialog();
    NetDialog(const NetDialog&) = delete;
    NetDialog& operator=(const NetDialog&) = delete;

    bool made() const { return window_ != nullptr; }
    HWND window() const { return window_; }

private:
    HWND window_ = nullptr;
};
