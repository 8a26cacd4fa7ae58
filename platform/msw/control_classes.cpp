/*
 * Registers the window classes behind the dialog's controls and lets code outside the window
 * system read and work them as a user would. snapshotControl copies a control's kind, text, focus
 * and default-button flag under the window table's lock, then reads its button, combo or tab state
 * after releasing the lock. Each user* function checks its target (and, where it matters, the
 * control's kind) and that the window and every ancestor are visible and enabled. It then posts
 * the message that the procedure handles later, so a true result only means the message was
 * queued.
 */
#include "platform/msw/control_classes.h"

#include "platform/msw/controls.h"
#include "platform/msw/msw.h"

namespace msw::detail {

namespace {

// Static text and the read-only edit keep nothing but their window text.
LRESULT textProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// Each class carries only its name and procedure; every other field of the class record stays
// zero.
void add(const char16_t* name, WNDPROC procedure)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.lpszClassName = name;
    addClass(windowClass);
}

// Check boxes and push buttons share one class, so the style's button type tells them apart:
// BS_AUTOCHECKBOX gives CheckBox, while BS_DEFPUSHBUTTON falls through to PushButton.
ControlKind kindOf(const std::u16string& className, DWORD style)
{
    if (className == WC_STATIC)
        return ControlKind::Static;
    if (className == WC_BUTTON) {
        const DWORD type = style & BS_TYPEMASK;
        return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX ? ControlKind::CheckBox : ControlKind::PushButton;
    }
    if (className == WC_COMBOBOX)
        return ControlKind::ComboBox;
    if (className == WC_EDIT)
        return ControlKind::Edit;
    if (className == WC_TABCONTROL)
        return ControlKind::TabControl;
    return ControlKind::None;
}

} // namespace

void registerControlClasses()
{
    add(WC_STATIC, textProcedure);
    add(WC_BUTTON, buttonProcedure);
    add(WC_COMBOBOX, comboProcedure);
    add(WC_EDIT, textProcedure);
    add(WC_TABCONTROL, tabProcedure);
}

void notifyParent(HWND control, uint16_t code)
{
    // The id is cut to 16 bits because WM_COMMAND packs it into the low word of wParam, with the
    // notification code in the high word.
    const auto id = static_cast<uint16_t>(GetDlgCtrlID(control));
    SendMessageW(GetParent(control), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

bool keyHeld(WPARAM key)
{
    // GetKeyState sets the sign bit while the key is down, hence the test for below zero.
    return GetKeyState(static_cast<int32_t>(key)) < 0;
}

} // namespace msw::detail

namespace msw {

ControlSnapshot snapshotControl(HWND control)
{
    ControlSnapshot snapshot;
    std::shared_ptr<detail::ControlState> state;
    {
        detail::WindowTable& table = detail::windows();
        std::lock_guard hold(table.mutex);
        const detail::Window* record = table.find(control);
        if (!record)
            return snapshot;
        snapshot.kind = detail::kindOf(record->windowClass->name, record->style);
        snapshot.text = record->text;
        snapshot.focused = table.focus == control;
        snapshot.defaultButton = snapshot.kind == ControlKind::PushButton
            && (record->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
        // The state pointer is copied out so that its fields are read after the lock is released;
        // a control with no such state keeps the snapshot's initial checked, items and selection.
        state = record->control;
    }
    if (const auto button = std::dynamic_pointer_cast<detail::ButtonState>(state)) {
        snapshot.checked = button->checked;
    } else if (const auto combo = std::dynamic_pointer_cast<detail::ComboState>(state)) {
        for (const detail::ComboState::Item& item : combo->items)
            snapshot.items.push_back(item.text);
        snapshot.selection = combo->selection;
        snapshot.dropped = combo->dropped;
        snapshot.highlight = combo->highlight;
    } else if (const auto tabs = std::dynamic_pointer_cast<detail::TabState>(state)) {
        snapshot.items = tabs->items;
        snapshot.selection = tabs->selection;
    }
    return snapshot;
}

bool reachable(HWND window)
{
    detail::WindowTable& table = detail::windows();
    std::lock_guard hold(table.mutex);
    const detail::Window* record = table.find(window);
    if (!record)
        return false;
    // Walks up through the parents. Any hidden or disabled window on the way makes the control
    // unreachable, and the top-level window, whose parent is null, ends the walk.
    for (; record; record = table.find(record->parent)) {
        if (!(record->style & WS_VISIBLE) || (record->style & WS_DISABLED))
            return false;
        if (!record->parent)
            break;
    }
    return true;
}

bool userClick(HWND control)
{
    const ControlKind kind = snapshotControl(control).kind;
    if ((kind != ControlKind::PushButton && kind != ControlKind::CheckBox) || !reachable(control))
        return false;
    return PostMessageW(control, BM_CLICK, 0, 0);
}

bool userChoose(HWND control, int32_t index)
{
    const ControlSnapshot snapshot = snapshotControl(control);
    if (snapshot.kind != ControlKind::ComboBox && snapshot.kind != ControlKind::TabControl)
        return false;
    // The index must fall within the snapshot's items: with 3 items, only 0 to 2 pass.
    if (index < 0 || static_cast<size_t>(index) >= snapshot.items.size() || !reachable(control))
        return false;
    return PostMessageW(control, detail::kUserChoose, static_cast<WPARAM>(index), 0);
}

bool userDrop(HWND control, bool open)
{
    if (snapshotControl(control).kind != ControlKind::ComboBox || !reachable(control))
        return false;
    return PostMessageW(control, detail::kUserDrop, open ? 1 : 0, 0);
}

bool userClose(HWND window)
{
    // Only top-level windows are closed this way; a child window is refused.
    if (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD || !reachable(window))
        return false;
    return PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

} // namespace msw
