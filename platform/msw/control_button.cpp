// Window system: the push button and check box control (its checked state and clicks).

#include "platform/msw/control_classes.h"
#include "platform/msw/controls.h"
#include "platform/msw/msw.h"

namespace msw::detail {

LRESULT buttonProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
        setControl(window, std::make_shared<ButtonState>());
    const std::shared_ptr<ButtonState> state = controlAs<ButtonState>(window);
    if (!state)
        return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case BM_GETCHECK:
        return state->checked ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
        state->checked = wParam == BST_CHECKED;
        return 0;
    case BM_CLICK:
        if (!IsWindowEnabled(window))
            return 0;
        // Only an automatic check box checks itself; the others leave their
        // state to the program.
        if ((GetWindowLongPtrW(window, GWL_STYLE) & BS_TYPEMASK) == BS_AUTOCHECKBOX)
            state->checked = !state->checked;
        notifyParent(window, BN_CLICKED);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace msw::detail
