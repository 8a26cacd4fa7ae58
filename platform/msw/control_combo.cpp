// Window system: the drop-down combo box control (its items, their data and the selection).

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
        return 0;
    case kUserChoose:
        if (!validIndex(combo, wParam) || static_cast<int32_t>(wParam) == combo.selection || !IsWindowEnabled(window))
            return 0;
        combo.selection = static_cast<int32_t>(wParam);
        notifyParent(window, CBN_SELCHANGE);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace msw::detail
