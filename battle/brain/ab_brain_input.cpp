/*
 * Turns analog values into pad flags each frame: status holds the level, event its rising edge,
 * intr a jump from near 0 to near 1; the previous arrays carry state between calls.
 */
#include "battle/brain/ab_brain_input.h"

namespace ab {

void BrainInput::reset()
{
    previousStatus_.fill(0);
    previousValue_.fill(0.0f);
}

void BrainInput::apply(ControllerState& state)
{
    for (int i = 0; i < ControllerState::kInputCount; ++i) {
        const float v = state.value[i];
        const bool held = v >= kHeld;
        state.status[i] = held ? 1 : 0;
        state.event[i] = held && previousStatus_[i] == 0 ? 1 : 0;
        state.intr[i] = previousValue_[i] < kReleased && v > kPressed ? 1 : 0;
        previousStatus_[i] = state.status[i];
        previousValue_[i] = v;
    }
}

}  // namespace ab
