#pragma once

#include "platform/msw/controls.h"
#include "platform/msw/msw_types.h"

#include <imgui.h>

#include <vector>

namespace msw::view {

// What the user did to a control during a frame; done after the frame, so
// the program's procedures never run inside one.
struct UserAction {
    enum class Kind { Click, Choose };
    Kind kind;
    HWND control;
    int32_t index;
};

// Draws a control at its rectangle in the current window's coordinates
// (greyed when disabled) and notes what the user did to it.
void drawControl(HWND control, const ControlSnapshot& snapshot, const ImVec2& topLeft, const ImVec2& size,
    bool enabled, std::vector<UserAction>& actions);

} // namespace msw::view
