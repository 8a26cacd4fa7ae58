// Window system: the tab control (its tabs, the selection with its notifications and arrow keys, the display area) and its row height.

#include "platform/msw/backend.h"
#include "platform/msw/control_classes.h"
#include "platform/msw/controls.h"
#include "platform/msw/msw.h"

#include <algorithm>

namespace msw {

int32_t tabRowHeight()
{
    return fontUnit() + 8;
}

} // namespace msw

namespace msw::detail {

namespace {

// The frame drawn round the display area.
constexpr int32_t kTabFrame = 2;

LRESULT notifyTabParent(HWND window, UINT code)
{
    NMHDR header{window, static_cast<UINT_PTR>(GetDlgCtrlID(window)), code};
    return SendMessageW(GetParent(window), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

// A new page from the user, by mouse or key: the parent may refuse it.
void select(HWND window, TabState& tabs, int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= tabs.items.size() || index == tabs.selection
        || !IsWindowEnabled(window))
        return;
    if (notifyTabParent(window, TCN_SELCHANGING) != 0)
        return;
    tabs.selection = index;
    notifyTabParent(window, TCN_SELCHANGE);
}

// The arrows go to the neighbouring tab; there is none past either end.
int32_t neighbour(WPARAM key, int32_t selection)
{
    switch (key) {
    case VK_LEFT:
    case VK_UP:
        return selection - 1;
    case VK_RIGHT:
    case VK_DOWN:
        return selection + 1;
    default:
        return -1;
    }
}

} // namespace

LRESULT tabProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
        setControl(window, std::make_shared<TabState>());
    const std::shared_ptr<TabState> state = controlAs<TabState>(window);
    if (!state)
        return DefWindowProcW(window, message, wParam, lParam);
    TabState& tabs = *state;
    switch (message) {
    case TCM_INSERTITEMW: {
        const auto* item = reinterpret_cast<const TCITEMW*>(lParam);
        const auto requested = static_cast<intptr_t>(wParam);
        if (!item || requested < 0)
            return -1;
        const size_t index = std::min(static_cast<size_t>(requested), tabs.items.size());
        const bool hasText = (item->mask & TCIF_TEXT) && item->pszText;
        tabs.items.insert(tabs.items.begin() + static_cast<ptrdiff_t>(index), hasText ? item->pszText : u"");
        // The first tab is selected as it arrives; later ones keep the
        // selected tab selected.
        if (tabs.selection < 0)
            tabs.selection = 0;
        else if (static_cast<size_t>(tabs.selection) >= index)
            ++tabs.selection;
        return static_cast<LRESULT>(index);
    }
    case TCM_GETITEMCOUNT:
        return static_cast<LRESULT>(tabs.items.size());
    case TCM_GETCURSEL:
        return tabs.selection;
    case TCM_SETCURSEL: {
        if (wParam >= tabs.items.size())
            return -1;
        const int32_t previous = tabs.selection;
        tabs.selection = static_cast<int32_t>(wParam);
        return previous;
    }
    case TCM_ADJUSTRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect)
            return 0;
        const int32_t sign = wParam ? -1 : 1;
        rect->left += sign * kTabFrame;
        rect->right -= sign * kTabFrame;
        rect->top += sign * (tabRowHeight() + kTabFrame);
        rect->bottom -= sign * kTabFrame;
        return 0;
    }
    case kUserChoose:
        if (wParam < tabs.items.size())
            select(window, tabs, static_cast<int32_t>(wParam));
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_KEYDOWN:
        select(window, tabs, neighbour(wParam, tabs.selection));
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace msw::detail
