/*
 * Tests which pad codes a capture finds between two polled DirectInput states. A code is found for
 * a hat moving out of its centre into a sector, for an axis crossing its threshold, or for a
 * button going down. Each code counts only on the change from the earlier state, never for a state
 * that was already there. Codes 1 to 4 are the halves of X and Y, 13 to 16 the first hat with 4
 * added per further hat, and 29 onwards the buttons. The results list the codes in ascending
 * order.
 */
#include "platform/launcher/config_input_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Codes = std::vector<KOVRA_PAD_CODE>;

// A pad with X and Y over 0-65535 (thresholds 16383 and 49152), hats 1
// and 2, and four buttons.
KOVRA_MSW_CONFIG_PAD padWithEverything()
{
    KOVRA_MSW_CONFIG_PAD pad{};
    for (uint32_t code = 0; code < 4; ++code) {
        pad.axisPresent[code] = true;
        pad.lowThresholds[code] = 16383;
        pad.highThresholds[code] = 49152;
    }
    // Eight hat codes cover the first two hats' four directions each; the third hat is not the
    // pad's.
    for (uint32_t code = 0; code < 8; ++code)
        pad.hatPresent[code] = true;
    for (uint32_t button = 0; button < 4; ++button)
        pad.buttonPresent[button] = true;
    return pad;
}

DIJOYSTATE centred()
{
    // Axes sit between the thresholds and every hat is centred, so only the fields a case changes
    // can produce a code.
    DIJOYSTATE state{};
    state.lX = state.lY = 32767;
    for (uint32_t& pov : state.rgdwPOV)
        pov = DIJOYSTATE_POV_CENTRED;
    return state;
}

TEST(LauncherCapture, HatSectorsIncludeTheirBoundaries)
{
    const KOVRA_MSW_CONFIG_PAD pad = padWithEverything();
    struct Case {
        uint32_t pov;
        Codes finds; // 13 up, 14 down, 15 left, 16 right
    };
    // POV values are hundredths of a degree: each diagonal spans 45 degrees either side of its
    // midpoint, inclusive at both ends, e.g. 2300 to 6800 around 4500 gives up and right;
    // everything else reads as the nearest single direction, 35999 still up.
    const Case cases[] = {
        {0, {13}},
        {2299, {13}},
        {2300, {13, 16}},
        {6800, {13, 16}},
        {6801, {16}},
        {11299, {16}},
        {11300, {14, 16}},
        {15800, {14, 16}},
        {15801, {14}},
        {20299, {14}},
        {20300, {14, 15}},
        {24800, {14, 15}},
        {24801, {15}},
        {29299, {15}},
        {29300, {13, 15}},
        {33800, {13, 15}},
        {33801, {13}},
        {35999, {13}},
        // Only the low word tells a centred hat.
        {0x1FFFF, {}},
        {0x10000, {13}},
    };
    for (const Case& c : cases) {
        DIJOYSTATE now = centred();
        now.rgdwPOV[0] = c.pov;
        EXPECT_EQ(_inputCaptureFinds(pad, centred(), now), c.finds) << c.pov;
        // The second hat gives its own codes.
        DIJOYSTATE second = centred();
        second.rgdwPOV[1] = c.pov;
        Codes shifted;
        for (KOVRA_PAD_CODE code : c.finds)
            shifted.push_back(code + 4);
        EXPECT_EQ(_inputCaptureFinds(pad, centred(), second), shifted) << c.pov;
    }
    // A hat that was off the centre already, or one the pad does not have.
    DIJOYSTATE before = centred();
    before.rgdwPOV[0] = 9000;
    DIJOYSTATE now = centred();
    now.rgdwPOV[0] = 0;
    now.rgdwPOV[2] = 0;
    EXPECT_EQ(_inputCaptureFinds(pad, before, now), Codes{});
}

TEST(LauncherCapture, AxesCountOnlyWhenTheyCrossAThreshold)
{
    const KOVRA_MSW_CONFIG_PAD pad = padWithEverything();
    struct Case {
        int32_t before;
        int32_t now;
        Codes finds; // 1 negative, 2 positive
    };
    // Negative counts when now is at or below 16383 and before was above it, positive when now is
    // at or above 49152 and before was below it; a full swing from 0 to 65535 finds only the
    // positive half.
    const Case cases[] = {
        {32767, 16383, {1}},
        {32767, 16384, {}},
        {16384, 0, {1}},
        {16383, 0, {}}, // already at the threshold
        {0, 32767, {}}, // back to the middle
        {32767, 49152, {2}},
        {32767, 49151, {}},
        {49151, 65535, {2}},
        {49152, 65535, {}},
        {0, 65535, {2}},
        {65535, 0, {1}},
    };
    for (const Case& c : cases) {
        DIJOYSTATE before = centred();
        DIJOYSTATE now = centred();
        before.lX = c.before;
        now.lX = c.now;
        EXPECT_EQ(_inputCaptureFinds(pad, before, now), c.finds) << c.before << " to " << c.now;
        before.lY = c.before;
        now.lY = c.now;
        // With Y moved the same way, X's code comes first and Y's, two higher, after it.
        Codes both = c.finds;
        for (KOVRA_PAD_CODE code : c.finds)
            both.push_back(code + 2);
        EXPECT_EQ(_inputCaptureFinds(pad, before, now), both) << c.before << " to " << c.now;
    }
    // Z is not the pad's.
    DIJOYSTATE now = centred();
    now.lZ = 65535;
    EXPECT_EQ(_inputCaptureFinds(pad, centred(), now), Codes{});
}

TEST(LauncherCapture, ButtonsCountWhenNewlyPressedInCodeOrder)
{
    const KOVRA_MSW_CONFIG_PAD pad = padWithEverything();
    DIJOYSTATE before = centred();
    before.rgbButtons[1] = 0x80;
    DIJOYSTATE now = centred();
    now.rgbButtons[0] = 0x80;
    now.rgbButtons[1] = 0x80;
    now.rgbButtons[3] = 0xFF;
    // Buttons count only by bit 7, so 0x7F is up and 0xFF is down; button 1 was already down
    // before and is not found.
    now.rgbButtons[2] = 0x7F; // bit 7 clear
    now.rgbButtons[4] = 0x80; // not the pad's
    now.lX = 0;
    now.rgdwPOV[0] = 18000;
    // X at 0 gives 1 and the hat at 18000 gives 14 (down); the buttons at indices 0 and 3 give 29
    // and 32; index 4 is beyond the pad's four buttons.
    EXPECT_EQ(_inputCaptureFinds(pad, before, now), (Codes{1, 14, 29, 32}));
}

} // namespace
