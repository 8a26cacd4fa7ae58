/*
 * Checks the value helpers that the input records build on: decoding a pad code into a kind and an
 * index, turning a raw axis reading into one half's value, rounding a value to digital, and
 * testing a POV reading for one hat direction. Each test is table-driven, and the failing input is
 * streamed into the message.
 */
#include "platform/input/input_device_values.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

TEST(InputValues, PadCodesDecodeToTheirKindAndIndex)
{
    struct Case {
        KOVRA_PAD_CODE code;
        uint32_t kind;
        uint32_t index;
        uint32_t analog;
    };
    // Code 0 is no input. Codes 1 to 12 are axis halves 0 to 11, 13 to 28 are hat inputs 0 to 15,
    // 29 to 60 are buttons 0 to 31, and every code above that is none. Each decoded code takes the
    // analog flag passed in, here 1, while no input gets 0.
    const Case cases[] = {
        {0, KOV_MSW_INPUT_NONE, 0, 0},
        {1, KOV_MSW_INPUT_AXIS, 0, 1},
        {2, KOV_MSW_INPUT_AXIS, 1, 1},
        {12, KOV_MSW_INPUT_AXIS, 11, 1},
        {13, KOV_MSW_INPUT_HAT, 0, 1},
        {28, KOV_MSW_INPUT_HAT, 15, 1},
        {29, KOV_MSW_INPUT_BUTTON, 0, 1},
        {60, KOV_MSW_INPUT_BUTTON, 31, 1},
        {61, KOV_MSW_INPUT_NONE, 0, 0},
        {0xFFFFFFFF, KOV_MSW_INPUT_NONE, 0, 0},
    };
    for (const Case& c : cases) {
        const KOVRA_MSW_INPUT_MAPPING mapping = _kovMswInputDecodePadCode(c.code, 1);
        EXPECT_EQ(mapping.kind, c.kind) << c.code;
        EXPECT_EQ(mapping.index, c.index) << c.code;
        EXPECT_EQ(mapping.analog, c.analog) << c.code;
    }
}

TEST(InputValues, AxisHalvesScaleBetweenOneFifthAndNineTenths)
{
    // The centre is the midpoint of the ends and the half range is half their span.
    const KOVRA_MSW_INPUT_RANGE range = _kovMswInputAxisRange(-1000, 1000);
    EXPECT_EQ(range.centre, 0.0f);
    EXPECT_EQ(range.halfRange, 1000.0f);
    struct Case {
        int32_t raw;
        float positive;
        float negative;
    };
    // The cases fit (|raw - centre| / halfRange - 0.2) / 0.7 clamped to 0..1 on the matching half.
    // For example, 480 gives (0.48 - 0.2) / 0.7 = 0.4, 200 gives 0, 950 clamps to 1, and the other
    // half stays 0.
    const Case cases[] = {
        {950, 1.0f, 0.0f},
        {480, 0.4f, 0.0f},
        {620, 0.6f, 0.0f},
        {200, 0.0f, 0.0f},
        {0, 0.0f, 0.0f},
        {-480, 0.0f, 0.4f},
        {-950, 0.0f, 1.0f},
        {-1000, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(_kovMswInputAxisValue(c.raw, range, true), c.positive, 1e-5f) << c.raw;
        EXPECT_NEAR(_kovMswInputAxisValue(c.raw, range, false), c.negative, 1e-5f) << c.raw;
    }
    // Without the analog flag: 0.4 is off, 0.6 on, and exactly one half off.
    EXPECT_EQ(_kovMswInputDigital(_kovMswInputAxisValue(480, range, true)), 0.0f);
    EXPECT_EQ(_kovMswInputDigital(_kovMswInputAxisValue(620, range, true)), 1.0f);
    // Rounding is strict: exactly one half reads off, and the next float above it reads on.
    EXPECT_EQ(_kovMswInputDigital(0.5f), 0.0f);
    EXPECT_EQ(_kovMswInputDigital(std::nextafter(0.5f, 1.0f)), 1.0f);
}

TEST(InputValues, RangesOfTheWholeIntegerSpanAndAxesWithoutARange)
{
    const KOVRA_MSW_INPUT_RANGE usual = _kovMswInputAxisRange(0, 65535);
    EXPECT_EQ(usual.centre, 32767.5f);
    EXPECT_EQ(usual.halfRange, 32767.5f);

    // Ends whose sum leaves 32 bits.
    const KOVRA_MSW_INPUT_RANGE high = _kovMswInputAxisRange(INT32_MAX - 10, INT32_MAX);
    // The centre is worked out without int32 overflow, and as a float it rounds to 2147483648.0f.
    EXPECT_EQ(high.centre, 2147483648.0f);
    const KOVRA_MSW_INPUT_RANGE whole = _kovMswInputAxisRange(INT32_MIN, INT32_MAX);
    // The full int32 span centres at -0.5, and each end reads fully on its own half.
    EXPECT_EQ(whole.centre, -0.5f);
    EXPECT_EQ(_kovMswInputAxisValue(INT32_MAX, whole, true), 1.0f);
    EXPECT_EQ(_kovMswInputAxisValue(INT32_MIN, whole, false), 1.0f);

    // A failed range query leaves {0, 0}; a range of one point has no half
    // range either. Neither divides by zero.
    for (const KOVRA_MSW_INPUT_RANGE range : {KOVRA_MSW_INPUT_RANGE{0.0f, 0.0f}, _kovMswInputAxisRange(7, 7), high}) {
        for (const int32_t raw : {INT32_MIN, -5000, 0, 7, 5000, INT32_MAX}) {
            EXPECT_EQ(_kovMswInputAxisValue(raw, range, true), 0.0f);
            EXPECT_EQ(_kovMswInputAxisValue(raw, range, false), 0.0f);
        }
    }
}

TEST(InputValues, HatSectorsAreWideEnoughForDiagonals)
{
    struct Case {
        uint32_t pov;
        bool up;
        bool down;
        bool left;
        bool right;
    };
    // Up covers 29300 round through 0 to 6800 inclusive, so the diagonals 4500 and 31500 light
    // both of their directions. Any reading whose low 16 bits are all set counts as centred,
    // whatever its high word.
    const Case cases[] = {
        {0, true, false, false, false},
        {4500, true, false, false, true},
        {6800, true, false, false, true},
        {6801, false, false, false, true},
        {9000, false, false, false, true},
        {13500, false, true, false, true},
        {18000, false, true, false, false},
        {22500, false, true, true, false},
        {27000, false, false, true, false},
        {29299, false, false, true, false},
        {29300, true, false, true, false},
        {31500, true, false, true, false},
        {0xFFFFFFFF, false, false, false, false},
        {0x0000FFFF, false, false, false, false},
        {0x1234FFFF, false, false, false, false},
    };
    for (const Case& c : cases) {
        // Directions 0 to 3 are up, down, left and right.
        EXPECT_EQ(_kovMswInputHatOn(c.pov, 0), c.up) << c.pov;
        EXPECT_EQ(_kovMswInputHatOn(c.pov, 1), c.down) << c.pov;
        EXPECT_EQ(_kovMswInputHatOn(c.pov, 2), c.left) << c.pov;
        EXPECT_EQ(_kovMswInputHatOn(c.pov, 3), c.right) << c.pov;
    }
}

} // namespace
