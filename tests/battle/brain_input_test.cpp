// A brain's values turned into pad flags: held, pressed this frame, and a
// full press within one frame.
#include "battle/brain/ab_brain_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Flags {
    int status;
    int event;
    int intr;
};

TEST(AbBrainInput, FlagsFollowTheValueAndThePreviousFrame)
{
    const float nan = std::nanf("");
    struct {
        std::vector<float> frames;  // the value of one input, frame by frame
        Flags last;                 // its flags after the last frame
    } const cases[] = {
        {{0.5f}, {1, 1, 0}},                // exactly half is held
        {{0.4999f}, {0, 0, 0}},
        {{0.0f, 1.0f}, {1, 1, 1}},          // released to full in one frame
        {{0.0f, 1.0f, 1.0f}, {1, 0, 0}},    // then only held
        {{0.005f, 0.995f}, {1, 1, 1}},
        {{0.02f, 0.995f}, {1, 1, 0}},       // started from too far down
        {{0.005f, 0.99f}, {1, 1, 0}},       // must pass 0.99
        {{0.01f, 1.0f}, {1, 1, 0}},         // must start below 0.01
        {{0.6f, 0.4f, 0.7f}, {1, 1, 0}},    // a new press after a release
        {{0.3f, 0.7f}, {1, 1, 0}},
        {{1.0f, 0.0f}, {0, 0, 0}},
        {{0.0f, 0.7f, 0.995f}, {1, 0, 0}},  // a slow press is no full press
        {{nan}, {0, 0, 0}},
        {{nan, 1.0f}, {1, 1, 0}},
    };
    for (size_t c = 0; c < std::size(cases); ++c) {
        const int input = static_cast<int>(c % ControllerState::kInputCount);
        SCOPED_TRACE(c);
        ab::BrainInput brain;
        ControllerState state;
        for (float value : cases[c].frames) {
            state.value = {};
            state.value[input] = value;
            brain.apply(state);
        }
        EXPECT_EQ(state.status[input], cases[c].last.status);
        EXPECT_EQ(state.event[input], cases[c].last.event);
        EXPECT_EQ(state.intr[input], cases[c].last.intr);
        if (!std::isnan(cases[c].frames.back())) {
            EXPECT_EQ(state.value[input], cases[c].frames.back());  // the values stay as set
        }
        for (int other = 0; other < ControllerState::kInputCount; ++other) {
            if (other == input) continue;
            EXPECT_EQ(state.status[other] | state.event[other] | state.intr[other], 0) << "input " << other;
        }
    }
}

TEST(AbBrainInput, ResetForgetsThePreviousFrame)
{
    ab::BrainInput brain;
    ControllerState state;
    state.value.fill(1.0f);
    brain.apply(state);
    brain.apply(state);
    EXPECT_EQ(state.flagMask(), 0xFFFFull << 16);  // held only

    brain.reset();
    brain.apply(state);
    EXPECT_EQ(state.flagMask(), 0xFFFFFFFFFFFFull);  // pressed again, fully
}

}  // namespace
