/*
 * Tests the per-input tracker made by kovInputCreate, driving it through a KOVRA_INPUT_DEVICE
 * callback table and checking the flags and value it reports after each kovInputUpdate. A scripted
 * one-input device plays a list of values, one per poll. A table of parameterised sequences covers
 * press and release hysteresis, double-press gaps counted in frames, full presses that rise from
 * rest to the top within a window, and windows of zero. Two further tests check a device with no
 * inputs and one whose two inputs change at different times.
 */
#include "platform/input/kovinput.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A one-input device that plays a list of values, one per poll, then 0.
struct ScriptedDevice {
    std::vector<float> values;
    uint32_t inputs = 1;
    // Raised once per poll, and used as a 1-based index into values.
    size_t polls = 0;

    // The table holds the context pointer, then a poll callback, an input count, a per-input query
    // that answers 0 here, and the value reader. Poll n reads values[n - 1], so the first update
    // sees values[0]. Before any poll, polls - 1 wraps to the largest size_t, which fails the
    // bound, so the value is 0, as it is after the list ends.
    KOVRA_INPUT_DEVICE interface()
    {
        return {this, [](void* d) { ++static_cast<ScriptedDevice*>(d)->polls; },
            [](void* d) { return static_cast<ScriptedDevice*>(d)->inputs; }, [](void*, uint32_t) { return 0u; },
            [](void* d, uint32_t) {
                auto* self = static_cast<ScriptedDevice*>(d);
                return self->polls - 1 < self->values.size() ? self->values[self->polls - 1] : 0.0f;
            }};
    }
};

// Short names keep the expected flag sets in the sequence table readable.
constexpr uint32_t P = KOV_INPUT_PRESSED;
constexpr uint32_t R = KOV_INPUT_RELEASED;
constexpr uint32_t H = KOV_INPUT_HELD;
constexpr uint32_t D = KOV_INPUT_DOUBLE;
constexpr uint32_t F = KOV_INPUT_FULL;

// Value 1 in the given frames (counted from 0, the first update), else 0.
std::vector<float> pressesAt(std::initializer_list<size_t> frames)
{
    // Sixty frames, so every sequence built here has the same length; frames not named stay at
    // rest.
    std::vector<float> values(60, 0.0f);
    for (size_t frame : frames)
        values[frame] = 1.0f;
    return values;
}

// The name becomes the test name, and both windows go straight to kovInputCreate.
struct Sequence {
    std::string name;
    uint32_t doublePressWindow;
    uint32_t fullPressWindow;
    std::vector<float> values;
    std::map<size_t, uint32_t> flags; // frames not listed expect no flag
};

class ButtonTracker : public ::testing::TestWithParam<Sequence> {};

TEST_P(ButtonTracker, GivesTheFlagsOfEachFrame)
{
    const Sequence& sequence = GetParam();
    ScriptedDevice device{sequence.values};
    const KOVRA_INPUT_DEVICE interface = device.interface();
    // The created tracker has one flags and values slot per input the device reports, so count is
    // 1 here.
    auto tracker = kovInputCreate({&interface, sequence.doublePressWindow, sequence.fullPressWindow});
    ASSERT_EQ(tracker->count, 1u);
    for (size_t frame = 0; frame < sequence.values.size(); ++frame) {
        // Each update polls once, so after this call the tracker holds the value of this frame.
        kovInputUpdate(tracker.get());
        const auto expected = sequence.flags.find(frame);
        EXPECT_EQ(tracker->flags[0], expected == sequence.flags.end() ? 0u : expected->second) << "frame " << frame;
        EXPECT_EQ(tracker->values[0], sequence.values[frame]) << "frame " << frame;
    }
}

// From the sequences: a press needs 0.5 (0.45 is not enough), and a held input lets go only below
// 0.4 (0.4 still holds, 0.39 releases). With a window of 20, presses at 10 and 31 leave 20 frames
// between them and give D, while 10 and 32 leave 21 and do not. A first press at 21 is 21 frames
// after creation, so it gets no D. F may come on a held frame, as at frame 10 of the rise. It does
// not come after a dip to 0.3, but does after a dip to 0.005.
INSTANTIATE_TEST_SUITE_P(Sequences, ButtonTracker,
    ::testing::Values(
        Sequence{"Hysteresis", 0, 0, {0.0f, 0.45f, 0.5f, 0.4f, 0.45f, 0.39f, 0.45f, 0.0f},
            {{2, P | H}, {3, H}, {4, H}, {5, R}}},
        // The gap counts the 20 frames between the presses; the first press
        // is also a double press, the gap having counted from creation.
        Sequence{"PressesAt10And31", 20, 0, pressesAt({10, 31}),
            {{10, P | H | D}, {11, R}, {31, P | H | D}, {32, R}}},
        Sequence{"PressesAt10And32", 20, 0, pressesAt({10, 32}),
            {{10, P | H | D}, {11, R}, {32, P | H}, {33, R}}},
        Sequence{"FirstPressLaterThanTheWindow", 20, 0, pressesAt({21, 40}),
            {{21, P | H}, {22, R}, {40, P | H | D}, {41, R}}},
        // Held frames count into the gap: 5 frames after the first press.
        Sequence{"HeldFramesCountInTheGap", 5, 0, {1, 1, 1, 1, 1, 0, 1},
            {{0, P | H | D}, {1, H}, {2, H}, {3, H}, {4, H}, {5, R}, {6, P | H | D}}},
        Sequence{"HeldFramesPastTheWindow", 4, 0, {1, 1, 1, 1, 1, 0, 1},
            {{0, P | H | D}, {1, H}, {2, H}, {3, H}, {4, H}, {5, R}, {6, P | H}}},
        Sequence{"JumpGivesAFullPress", 0, 10, {0.0f, 1.0f, 1.0f, 0.0f}, {{1, P | H | F}, {2, H}, {3, R}}},
        // Nine frames between 0.01 and 0.99 still fire, ten do not.
        Sequence{"RiseWithinTheWindow", 0, 10, {0, .1f, .2f, .3f, .4f, .5f, .6f, .7f, .8f, .9f, 1},
            {{5, P | H}, {6, H}, {7, H}, {8, H}, {9, H}, {10, H | F}}},
        Sequence{"RiseTooSlow", 0, 10, {0, .1f, .2f, .3f, .4f, .5f, .6f, .7f, .8f, .9f, .95f, 1},
            {{5, P | H}, {6, H}, {7, H}, {8, H}, {9, H}, {10, H}, {11, H}}},
        // One full press per movement: the value must come back below 0.01.
        Sequence{"OneFullPressPerMovement", 0, 10, {1, 1, 0.3f, 1, 0.005f, 1},
            {{0, P | H | F}, {1, H}, {2, R}, {3, P | H}, {4, R}, {5, P | H | F}}},
        Sequence{"WindowsOff", 0, 0, {1, 0, 1}, {{0, P | H}, {1, R}, {2, P | H}}}),
    [](const ::testing::TestParamInfo<Sequence>& info) { return info.param.name; });

// A device that reports no inputs still gets one poll per update, even though the tracker keeps no
// slots.
TEST(ButtonTrackerDevice, WithoutInputsOnlyPolls)
{
    ScriptedDevice device{{1.0f}};
    device.inputs = 0;
    const KOVRA_INPUT_DEVICE interface = device.interface();
    auto tracker = kovInputCreate({&interface, 20, 10});
    EXPECT_EQ(tracker->count, 0u);
    kovInputUpdate(tracker.get());
    kovInputUpdate(tracker.get());
    EXPECT_EQ(device.polls, 2u);
}

TEST(ButtonTrackerDevice, InputsAreTrackedApart)
{
    // The frame advances on each poll, so the first update sees frame 1. Input 0 is 1 only then;
    // input 1 is 0.7 from frame 2 on.
    struct TwoInputs {
        size_t frame = 0;
        static float value(void* d, uint32_t i)
        {
            const size_t frame = static_cast<TwoInputs*>(d)->frame;
            return i == 0 ? (frame == 1 ? 1.0f : 0.0f) : (frame >= 2 ? 0.7f : 0.0f);
        }
    } device;
    const KOVRA_INPUT_DEVICE interface{&device, [](void* d) { ++static_cast<TwoInputs*>(d)->frame; },
        [](void*) { return 2u; }, [](void*, uint32_t) { return 1u; }, &TwoInputs::value};
    auto tracker = kovInputCreate({&interface, 0, 10});
    // Update 1 gives input 0 a jump from 0 to 1, so P, H and F. Update 2 releases input 0 and
    // presses input 1, with no F because 0.7 is below full. Update 3 only holds input 1.
    const std::vector<std::pair<uint32_t, uint32_t>> expected{{P | H | F, 0}, {R, P | H}, {0, H}};
    for (const auto& [first, second] : expected) {
        kovInputUpdate(tracker.get());
        EXPECT_EQ(tracker->flags[0], first);
        EXPECT_EQ(tracker->flags[1], second);
    }
}

} // namespace
