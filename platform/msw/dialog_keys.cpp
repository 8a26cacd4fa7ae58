// Window system: the keyboard of a dialog (focus, pages, Enter, Escape, Space), and user keys posted to the focused window.

#include "platform/msw/control_classes.h"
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

bool isButton(msw::ControlKind kind)
{
    return kind == msw::ControlKind::PushButton || kind == msw::ControlKind::CheckBox;
}

// Every control that takes input has a stop in the focus order: buttons,
// check boxes, combo boxes and tab controls.
bool takesFocus(msw::ControlKind kind)
{
    return isButton(kind) || kind == msw::ControlKind::ComboBox || kind == msw::ControlKind::TabControl;
}

// A control of the dialog that input reaches, of a kind `accepts` takes.
bool focusable(HWND control, HWND dialog, bool (*accepts)(msw::ControlKind))
{
    return control && control != dialog && within(control, dialog)
        && accepts(msw::snapshotControl(control).kind) && msw::reachable(control);
}

void moveFocus(HWND dialog, bool backwards)
{
    std::vector<HWND> stops = controlsOf(dialog);
    std::erase_if(stops, [&](HWND control) { return !focusable(control, dialog, takesFocus); });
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

// Ctrl+Tab and its kin: the dialog's tab control shows the next or previous
// page, round from the last to the first, as a click on that tab would.
// The focus, unless it is on a control the new page still shows, goes to
// the tab control, so that the keys go on working the dialog.
void turnPage(HWND dialog, bool backwards)
{
    const std::vector<HWND> controls = controlsOf(dialog);
    const auto tab = std::find_if(controls.begin(), controls.end(), [&](HWND control) {
        return msw::snapshotControl(control).kind == msw::ControlKind::TabControl && msw::reachable(control);
    });
    if (tab == controls.end())
        return;
    const auto count = static_cast<int32_t>(SendMessageW(*tab, TCM_GETITEMCOUNT, 0, 0));
    if (count < 2)
        return;
    const auto selection = static_cast<int32_t>(SendMessageW(*tab, TCM_GETCURSEL, 0, 0));
    const int32_t next = (std::max(selection, 0) + (backwards ? count - 1 : 1)) % count;
    SendMessageW(*tab, msw::detail::kUserChoose, static_cast<WPARAM>(next), 0);
    if (!focusable(GetFocus(), dialog, takesFocus))
        SetFocus(*tab);
}

void click(HWND button)
{
    SendMessageW(button, BM_CLICK, 0, 0);
}

bool isPushButton(msw::ControlKind kind)
{
    return kind == msw::ControlKind::PushButton;
}

// Enter: the focused push button, else the dialog's default one.
void pressDefault(HWND dialog)
{
    const HWND focus = GetFocus();
    if (focusable(focus, dialog, isPushButton)) {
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

bool turnsPage(WPARAM key)
{
    return msw::detail::keyHeld(VK_CONTROL) && (key == VK_TAB || key == VK_PRIOR || key == VK_NEXT);
}

bool turnsBack(WPARAM key)
{
    return key == VK_PRIOR || (key == VK_TAB && msw::detail::keyHeld(VK_SHIFT));
}

} // namespace

bool IsDialogMessageW(HWND dialog, MSG* message)
{
    if (!message || message->message != WM_KEYDOWN || !IsWindow(dialog) || !within(message->hwnd, dialog))
        return false;
    const WPARAM key = message->wParam;
    const LRESULT wanted = SendMessageW(message->hwnd, WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(message));
    if (wanted & DLGC_WANTALLKEYS)
        return false;
    if (turnsPage(key)) {
        turnPage(dialog, turnsBack(key));
        return true;
    }
    const bool repeat = (HIWORD(static_cast<uintptr_t>(message->lParam)) & KF_REPEAT) != 0;
    switch (key) {
    case VK_TAB:
        moveFocus(dialog, msw::detail::keyHeld(VK_SHIFT));
        return true;
    case VK_SPACE:
        if (!repeat && focusable(GetFocus(), dialog, isButton))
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
        // Arrows and the other keys go to the focused control.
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
