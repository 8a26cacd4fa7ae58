// Window system: the drop-down combo box control (its items, their data, the selection and its list's keyboard).

#include "platform/msw/control_classes.h"
#include "platform/msw/controls.h"
#include "platform/msw/msw.h"

#include <algorithm>

namespace msw::detail {

namespace {

bool validIndex(const ComboState& state, WPARAM index)
{
    return index < state.items.size();
}

LRESULT insert(ComboState& state, size_t index, LPARAM text)
{
    const auto* chars = reinterpret_cast<const char16_t*>(text);
    state.items.insert(state.items.begin() + static_cast<ptrdiff_t>(index), ComboState::Item{chars ? chars : u"", 0});
    if (state.selection >= 0 && static_cast<size_t>(state.selection) >= index)
        ++state.selection;
    return static_cast<LRESULT>(index);
}

// A new selection from the user, by mouse or key: the parent hears of a
// change.
void choose(HWND window, ComboState& combo, int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= combo.items.size() || index == combo.selection)
        return;
    combo.selection = index;
    notifyParent(window, CBN_SELCHANGE);
}

void showList(ComboState& combo, bool open)
{
    combo.dropped = open;
    combo.highlight = open ? combo.selection : -1;
}

// The list closes with the marked item as the choice.
void takeHighlight(HWND window, ComboState& combo)
{
    const int32_t chosen = combo.highlight;
    showList(combo, false);
    choose(window, combo, chosen);
}

// The item an arrow, Home or End key leads to from `from`, or `from` for any
// other key; with nothing selected any of them leads to the first item.
int32_t stepTo(WPARAM key, int32_t from, size_t count)
{
    const auto last = static_cast<int32_t>(count) - 1;
    if (last < 0)
        return from;
    switch (key) {
    case VK_UP:
    case VK_LEFT:
        return from < 0 ? 0 : std::max(from - 1, 0);
    case VK_DOWN:
    case VK_RIGHT:
        return from < 0 ? 0 : std::min(from + 1, last);
    case VK_HOME:
        return 0;
    case VK_END:
        return from < 0 ? 0 : last;
    default:
        return from;
    }
}

bool togglesList(WPARAM key)
{
    return key == VK_F4 || ((key == VK_DOWN || key == VK_UP) && keyHeld(VK_MENU));
}

// Closed, the keys change the selection at once; open, they move the mark,
// Enter takes it and Escape closes the list alone.
void keyDown(HWND window, ComboState& combo, WPARAM key)
{
    if (!IsWindowEnabled(window))
        return;
    if (!combo.dropped) {
        if (togglesList(key))
            showList(combo, true);
        else
            choose(window, combo, stepTo(key, combo.selection, combo.items.size()));
        return;
    }
    if (togglesList(key) || key == VK_RETURN)
        takeHighlight(window, combo);
    else if (key == VK_ESCAPE)
        showList(combo, false);
    else
        combo.highlight = stepTo(key, combo.highlight, combo.items.size());
}

} // namespace

LRESULT comboProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
        setControl(window, std::make_shared<ComboState>());
    const std::shared_ptr<ComboState> state = controlAs<ComboState>(window);
    if (!state)
        return DefWindowProcW(window, message, wParam, lParam);
    ComboState& combo = *state;
    switch (message) {
    case CB_ADDSTRING:
        return insert(combo, combo.items.size(), lParam);
    case CB_INSERTSTRING: {
        const auto index = static_cast<intptr_t>(wParam);
        if (index == -1)
            return insert(combo, combo.items.size(), lParam);
        if (index < 0 || static_cast<size_t>(index) > combo.items.size())
            return CB_ERR;
        return insert(combo, static_cast<size_t>(index), lParam);
    }
    case CB_DELETESTRING:
        if (!validIndex(combo, wParam))
            return CB_ERR;
        combo.items.erase(combo.items.begin() + static_cast<ptrdiff_t>(wParam));
        if (combo.selection == static_cast<int32_t>(wParam))
            combo.selection = -1;
        else if (combo.selection > static_cast<int32_t>(wParam))
            --combo.selection;
        combo.highlight = std::min(combo.highlight, static_cast<int32_t>(combo.items.size()) - 1);
        return static_cast<LRESULT>(combo.items.size());
    case CB_GETCOUNT:
        return static_cast<LRESULT>(combo.items.size());
    case CB_GETCURSEL:
        return combo.selection;
    case CB_SETCURSEL:
        if (!validIndex(combo, wParam)) {
            combo.selection = -1;
            return CB_ERR;
        }
        combo.selection = static_cast<int32_t>(wParam);
        return combo.selection;
    case CB_GETITEMDATA:
        return validIndex(combo, wParam) ? combo.items[wParam].data : CB_ERR;
    case CB_SETITEMDATA:
        if (!validIndex(combo, wParam))
            return CB_ERR;
        combo.items[wParam].data = lParam;
        return 1;
    case CB_GETLBTEXTLEN:
        return validIndex(combo, wParam) ? static_cast<LRESULT>(combo.items[wParam].text.size()) : CB_ERR;
    case CB_GETLBTEXT: {
        auto* out = reinterpret_cast<char16_t*>(lParam);
        if (!validIndex(combo, wParam) || !out)
            return CB_ERR;
        const std::u16string& text = combo.items[wParam].text;
        std::copy(text.begin(), text.end(), out);
        out[text.size()] = u'\0';
        return static_cast<LRESULT>(text.size());
    }
    case CB_RESETCONTENT:
        combo.items.clear();
        combo.selection = -1;
        combo.highlight = -1;
        return 0;
    case CB_SHOWDROPDOWN:
        showList(combo, wParam != 0);
        return 1;
    case CB_GETDROPPEDSTATE:
        return combo.dropped ? 1 : 0;
    case kUserChoose:
        if (!IsWindowEnabled(window))
            return 0;
        showList(combo, false);
        if (validIndex(combo, wParam))
            choose(window, combo, static_cast<int32_t>(wParam));
        return 0;
    case kUserDrop:
        if (!IsWindowEnabled(window))
            return 0;
        // The open list takes the keys: they go to the focus.
        if (wParam)
            SetFocus(window);
        showList(combo, wParam != 0);
        return 0;
    case WM_GETDLGCODE:
        // Enter and Escape belong to an open list, not to the dialog.
        return DLGC_WANTARROWS | (combo.dropped && (wParam == VK_RETURN || wParam == VK_ESCAPE) ? DLGC_WANTALLKEYS : 0);
    case WM_KEYDOWN:
        keyDown(window, combo, wParam);
        return 0;
    case WM_KILLFOCUS:
    case WM_SHOWWINDOW:
    case WM_ENABLE:
        // A list whose box loses the keyboard, or can no longer be seen or
        // used, closes without a choice.
        if (message == WM_KILLFOCUS || wParam == 0)
            showList(combo, false);
        return DefWindowProcW(window, message, wParam, lParam);
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace msw::detail
