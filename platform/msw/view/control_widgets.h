#pragma once

#include "platform/msw/controls.h"
#include "platform/msw/msw_types.h"

#include <imgui.h>

#include <vector>

namespace msw::view {

// What the user did to a control during a frame; done after the frame, so
// the program's procedures never run inside one.
struct UserAction {
    enum class Kind { Click, Choose, OpenList, CloseList };
    Kind kind;
    HWND control;
    int32_t index;
};

// A combo box whose list is open: the list lies over every control, so it
// is drawn after them all, in a window of its own.
struct OpenList {
    HWND control;
    ControlSnapshot snapshot;
    ImVec2 topLeft; // below the box, in the dialog's coordinates
    ImVec2 size;
};

// Draws a control at its rectangle in the current window's coordinates
// (greyed when disabled), notes what the user did to it and the list it has
// open.
void drawControl(HWND control, const ControlSnapshot& snapshot, const ImVec2& topLeft, const ImVec2& size,
    bool enabled, std::vector<UserAction>& actions, std::vector<OpenList>& lists);

// Draws the open lists over the dialog: a click on an item chooses it, a
// press anywhere else closes every list.
void drawOpenLists(const std::vector<OpenList>& lists, std::vector<UserAction>& actions);

} // namespace msw::view
