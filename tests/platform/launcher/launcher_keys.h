#pragma once

#include "base/text/convert.h"
#include "platform/msw/controls.h"
#include "platform/msw/msw.h"
#include "platform/msw/synthetic_script.h"

#include <ostream>
#include <string>
#include <vector>

namespace launcher_test {

// A key with the keys held round it (Ctrl, Alt, Shift).
struct Stroke {
    WPARAM key;
    std::vector<WPARAM> held;
};

inline const Stroke kTab{VK_TAB, {}};
inline const Stroke kBackTab{VK_TAB, {VK_SHIFT}};
inline const Stroke kNextPage{VK_TAB, {VK_CONTROL}};
inline const Stroke kPageDown{VK_NEXT, {VK_CONTROL}};
inline const Stroke kPageUp{VK_PRIOR, {VK_CONTROL}};
inline const Stroke kRight{VK_RIGHT, {}};
inline const Stroke kDown{VK_DOWN, {}};
inline const Stroke kOpenList{VK_DOWN, {VK_MENU}};
inline const Stroke kSpace{VK_SPACE, {}};
inline const Stroke kEnter{VK_RETURN, {}};
inline const Stroke kEscape{VK_ESCAPE, {}};

// What the keys leave: the focused control ("tabs", "list 0" for the first
// visible combo box, a button's text, "none"), the page shown, the choice
// of the first combo box whose list a row works and whether that list is
// open, and the caption of the active window.
struct KeyState {
    std::string focus;
    int32_t page = -1;
    int32_t choice = -1;
    bool dropped = false;
    std::string window;
    bool operator==(const KeyState&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const KeyState& state)
{
    return out << "{" << state.focus << ", page " << state.page << ", choice " << state.choice
               << (state.dropped ? ", dropped" : "") << ", in " << state.window << "}";
}

inline std::string focusName()
{
    const HWND focus = GetFocus();
    const msw::ControlSnapshot snapshot = msw::snapshotControl(focus);
    switch (snapshot.kind) {
    case msw::ControlKind::TabControl:
        return "tabs";
    case msw::ControlKind::ComboBox:
        for (int32_t nth = 0; HWND combo = msw::findWindow(WC_COMBOBOX, nullptr, nth); ++nth) {
            if (combo == focus)
                return "list " + std::to_string(nth);
        }
        return "hidden list";
    case msw::ControlKind::None:
        return "none";
    default:
        return text::utf16ToSjis(snapshot.text);
    }
}

// The state now; `list` is the visible combo box whose choice counts.
inline KeyState keyState(int32_t list)
{
    KeyState state;
    state.focus = focusName();
    const HWND tab = msw::findWindow(WC_TABCONTROL, nullptr);
    state.page = tab ? static_cast<int32_t>(SendMessageW(tab, TCM_GETCURSEL, 0, 0)) : -1;
    const msw::ControlSnapshot combo = msw::snapshotControl(msw::findWindow(WC_COMBOBOX, nullptr, list));
    state.choice = combo.selection;
    state.dropped = combo.dropped;
    std::u16string caption(64, u'\0');
    caption.resize(static_cast<size_t>(GetWindowTextW(GetActiveWindow(), caption.data(), 64)));
    state.window = text::utf16ToSjis(caption);
    return state;
}

} // namespace launcher_test
