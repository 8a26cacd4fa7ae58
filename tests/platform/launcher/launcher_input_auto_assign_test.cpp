/*
 * Tests two helpers that put pad codes on a layout's buttons. One moves codes from optional
 * buttons onto required buttons left without one, and it spares the button just assigned. The
 * other fills every button of a fresh pad by kind, falling back from axes to hats to buttons while
 * codes last.
 */
#include "platform/launcher/config_input_auto_assign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using Codes = std::vector<KOVRA_PAD_CODE>;

TEST(LauncherCapture, RequiredButtonsTakeTheHighestOptionalCodesFirst)
{
    // Kind 0 marks the required buttons a, c and e, and kind 1 the optional buttons b, d and f.
    const KOVRA_MSW_INPUT_BUTTON buttons[6] = {
        {u"a", 0, 0}, {u"b", 1, 0}, {u"c", 0, 0}, {u"d", 1, 0}, {u"e", 0, 0}, {u"f", 1, 0}};
    const KOVRA_MSW_INPUT_TYPE layout{u"t", buttons, 6};
    struct Case {
        Codes codes;
        uint32_t just;
        Codes filled;
    };
    // In the first case a and c are empty: the highest optional code, f's 32, goes to the last
    // empty one, c, and the next, d's 31, to a. A just of 5 spares f, so b and d give their codes.
    // A lone code goes to c and leaves a empty. With no empty required button nothing moves.
    const Case cases[] = {
        {{0, 30, 0, 31, 5, 32}, 16, {31, 30, 32, 0, 5, 0}},
        {{0, 30, 0, 31, 5, 32}, 5, {30, 0, 31, 0, 5, 32}},
        {{0, 0, 0, 0, 5, 32}, 16, {0, 0, 32, 0, 5, 0}},
        {{1, 30, 2, 31, 5, 32}, 16, {1, 30, 2, 31, 5, 32}},
    };
    for (const Case& c : cases) {
        KOVRA_MSW_INPUT_SETTING settings{};
        std::copy(c.codes.begin(), c.codes.end(), settings.padCodes[2]);
        // f's analog flag stays set even in the first case, where f's code moves away.
        settings.padAnalog[2][5] = 1;
        _inputFillRequired(settings, 2, layout, c.just);
        EXPECT_EQ(Codes(settings.padCodes[2], settings.padCodes[2] + 6), c.filled) << c.just;
        EXPECT_EQ(settings.padAnalog[2][5], 1u) << "analog flags stay";
    }
}

TEST(LauncherCapture, AutomaticAssignmentFallsBackAcrossKinds)
{
    // Required direction, required, optional direction, optional; twice.
    const KOVRA_MSW_INPUT_BUTTON buttons[8] = {{u"a", 2, 0}, {u"b", 0, 0}, {u"c", 3, 0}, {u"d", 1, 0},
        {u"e", 2, 0}, {u"f", 0, 0}, {u"g", 3, 0}, {u"h", 1, 0}};
    const KOVRA_MSW_INPUT_TYPE layout{u"t", buttons, 8};
    struct Case {
        const char* name;
        uint32_t axisCodes;
        uint32_t hatCodes;
        uint32_t buttonCount;
        Codes codes;
    };
    // Required buttons are served first and take the codes their kind prefers: directions take
    // axis halves, then hat codes, then buttons, and plain buttons take buttons, then hat codes.
    // Optional buttons only get what is left, so with three buttons f and every optional button
    // stay at 0.
    const Case cases[] = {
        {"everything", 2, 4, 4, {1, 29, 13, 31, 2, 30, 14, 32}},
        {"only buttons", 0, 0, 3, {29, 31, 0, 0, 30, 0, 0, 0}},
        {"only a hat", 0, 4, 0, {13, 15, 0, 0, 14, 16, 0, 0}},
        {"an axis and a button", 2, 0, 1, {1, 29, 0, 0, 2, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        KOVRA_MSW_CONFIG_PAD pad{};
        for (uint32_t i = 0; i < c.axisCodes; ++i)
            pad.axisPresent[i] = true;
        for (uint32_t i = 0; i < c.hatCodes; ++i)
            pad.hatPresent[i] = true;
        for (uint32_t i = 0; i < c.buttonCount; ++i)
            pad.buttonPresent[i] = true;
        KOVRA_MSW_INPUT_SETTING settings{};
        _inputAutoAssign(settings, 1, layout, pad);
        EXPECT_EQ(Codes(settings.padCodes[1], settings.padCodes[1] + 8), c.codes) << c.name;
    }
}

} // namespace
