// Window system: the keyboard of a dialog (Tab, Enter, Escape, Space), and user keys posted to the focused window.

#include "platform/msw/controls.h"
#include "platform/msw/msw.h"
#include "platform/msw/window_table.h"

#include <algorithm>
#include <vector>

namespace {

// Whether `window` is `ancestor` or lies inside it.
bool within(HWND window, HWND ancestor)
{
    msw::detail::WindowTable& table = msw::detail::windows();
    std::lock_guard hold(table.mutex);
    while (window) {
        if (window == ancestor)
            return true;
        const msw::detail::Window* record = table.find(window);
        if (!record)
            return false;
        window = record->parent;
    }
    return false;
}

// Caller holds the lock.
void collect(msw::detail::WindowTable& table, HWND window, std::vector<HWND>& out)
{
    const msw::detail::Window* record = table.find(window);
    if (!record)
        return;
    for (HWND child : record->children) {
        out.push_back(child);
        collect(table, child, out);
    }
}

// A dialog's controls, depth first in creation order.
std::vector<HWND> controlsOf(HWND dialog)
{
    std::vector<HWND> controls;
    msw::detail::WindowTable& table = msw::detail::windows();
    std::lock_guard hold(table.mutex);
    collect(table, dialog, controls);
    return controls;
}

bool isButton(const msw::ControlSnapshot& snapshot)
{
    return snapshot.kind == msw::ControlKind::PushButton || snapshot.kind == msw::ControlKind::CheckBox;
}

// A push button or check box of the dialog that input reaches.
bool takesFocus(HWND control, HWND dialog)
{
    return control != dialog && within(control, dialog) && isButton(msw::snapshotControl(control))
        && msw::reachable(control);
}

void moveFocus(HWND dialog, bool backwards)
{
    std::vector<HWND> stops = controlsOf(dialog);
    std::erase_if(stops, [&](HWND control) { return !takesFocus(control, dialog); });
    if (stops.empty())
        return;
    const auto count = static_cast<ptrdiff_t>(stops.size());
    const ptrdiff_t at = std::find(stops.begin(), stops.end(), GetFocus()) - stops.begin();
    ptrdiff_t next = 0;
    if (at == count)
        next = backwards ? count - 1 : 0;
    else
        next = (at + (backwards ? count - 1 : 1)) % count;
    SetFocus(stops[static_cast<size_t>(next)]);
}

void click(HWND button)
{
    SendMessageW(button, BM_CLICK, 0, 0);
}

// Enter: the focused push button, else the dialog's default one.
void pressDefault(HWND dialog)
{
    const HWND focus = GetFocus();
    if (takesFocus(focus, dialog) && msw::snapshotControl(focus).kind == msw::ControlKind::PushButton) {
        click(focus);
        return;
    }
    for (HWND control : controlsOf(dialog)) {
        if (msw::snapshotControl(control).defaultButton && msw::reachable(control)) {
            click(control);
            return;
        }
    }
}

} // namespace

bool IsDialogMessageW(HWND dialog, MSG* message)
{
    if (!message || message->message != WM_KEYDOWN || !IsWindow(dialog) || !within(message->hwnd, dialog))
        return false;
    const bool repeat = (HIWORD(static_cast<uintptr_t>(message->lParam)) & KF_REPEAT) != 0;
    switch (message->wParam) {
    case VK_TAB:
        moveFocus(dialog, GetKeyState(static_cast<int32_t>(VK_SHIFT)) < 0);
        return true;
    case VK_SPACE:
        if (!repeat && takesFocus(GetFocus(), dialog))
            click(GetFocus());
        return true;
    case VK_RETURN:
        if (!repeat)
            pressDefault(dialog);
        return true;
    case VK_ESCAPE:
        if (!repeat)
            SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    default:
        return false;
    }
}

namespace msw {

bool userKey(HWND window, WPARAM key, bool down, bool repeat)
{
    if (!window || (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) || !reachable(window))
        return false;
    HWND target = window;
    const HWND focus = GetFocus();
    if (focus && within(focus, window) && reachable(focus))
        target = focus;
    const LPARAM flags = MAKELPARAM(1, down && repeat ? KF_REPEAT : 0);
    return PostMessageW(target, down ? WM_KEYDOWN : WM_KEYUP, key, flags);
}

} // namespace msw
