#pragma once

#include "game/controller/controller_state.h"

#include <array>
#include <cstdint>

namespace ab {

// Turns the analog values a brain script sets each frame into the flags a
// pad would give, so player scripts read a brain as they read a pad. It
// remembers the previous frame's flags and values to find the edges.
class BrainInput {
public:
    // A value of at least this much holds its input.
    static constexpr float kHeld = 0.5f;
    // From below kReleased to above kPressed in one frame is a full press
    // within the frame (the intr flag).
    static constexpr float kReleased = 0.01f;
    static constexpr float kPressed = 0.99f;

    // Forgets the previous frame: every input counts as released at 0.
    void reset();

    // Sets status, event and intr of `state` from its values (as the script
    // left them) and the previous frame, then remembers this frame. A value
    // that is not a number holds nothing and presses nothing.
    void apply(ControllerState& state);

private:
    std::array<uint8_t, ControllerState::kInputCount> previousStatus_{};
    std::array<float, ControllerState::kInputCount> previousValue_{};
};

}  // namespace ab
