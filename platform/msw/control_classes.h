#pragma once

#include "platform/msw/msw_types.h"
#include "platform/msw/window_table.h"

#include <string>
#include <vector>

// The control classes' own parts, shared by their source files only.
namespace msw::detail {

// A choice the user made in a combo box or tab control: wParam is the item.
// Below WM_USER, in the system's range, so no program message collides.
constexpr UINT kUserChoose = 0x03F0;
// The user opens (wParam 1) or closes a combo box's list.
constexpr UINT kUserDrop = 0x03F1;

// Registers the control classes; runs once, before any class lookup.
void registerControlClasses();

LRESULT buttonProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT comboProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT tabProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct ButtonState : ControlState {
    bool checked = false;
};

struct ComboState : ControlState {
    struct Item {
        std::u16string text;
        LPARAM data = 0;
    };
    std::vector<Item> items;
    int32_t selection = -1;
    bool dropped = false;
    // The item the open list marks; Enter makes it the selection.
    int32_t highlight = -1;
};

struct TabState : ControlState {
    std::vector<std::u16string> items;
    int32_t selection = -1;
};

// Sends a control's WM_COMMAND notification to its parent.
void notifyParent(HWND control, uint16_t code);

// Whether a key is down as of the last keyboard message taken.
bool keyHeld(WPARAM key);

} // namespace msw::detail
