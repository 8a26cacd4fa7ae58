/*
 * Compares two DirectInput states of a listed pad and reports what newly changed as pad codes:
 * 1-12 for the two directions of the six axes, 13-28 for four codes per hat, 29-60 for buttons.
 * Only inputs the pad was found to have are checked, and each is reported on the edge, not while
 * it is held.
 */
#include "platform/launcher/config_input_capture.h"

#include "platform/input/input_device_values.h"

#include <cstring>

namespace {

int32_t axisValue(const DIJOYSTATE& state, uint32_t axis)
{
    // The axes are the first six LONGs of the state.
    int32_t value;
    // memcpy reads the LONG at offset axis*4 without treating the struct as an int array; axis 1
    // is lY at offset 4.
    std::memcpy(&value, reinterpret_cast<const char*>(&state) + axis * sizeof value, sizeof value);
    return value;
}

bool centred(uint32_t pov)
{
    // A centred hat reads 0xFFFF in its low word, whatever its high word holds.
    return (pov & 0xFFFF) == 0xFFFF;
}

} // namespace

std::vector<KOVRA_PAD_CODE> _inputCaptureFinds(const KOVRA_MSW_CONFIG_PAD& pad, const DIJOYSTATE& before,
    const DIJOYSTATE& now)
{
    std::vector<KOVRA_PAD_CODE> finds;
    for (uint32_t i = 0; i < 12; ++i) {
        if (!pad.axisPresent[i])
            continue;
        const int32_t was = axisValue(before, i / 2);
        const int32_t is = axisValue(now, i / 2);
        // Even i is the negative direction of axis i/2 and odd i the positive one: i = 3 is Y
        // upward, code 4.
        const bool positive = i % 2 == 1;
        if (positive ? (is >= pad.highThresholds[i] && was < pad.highThresholds[i])
                     : (is <= pad.lowThresholds[i] && was > pad.lowThresholds[i]))
            finds.push_back(1 + i);
    }
    for (uint32_t i = 0; i < 16; ++i) {
        const uint32_t hat = i / 4;
        // Requiring a centred previous state means that turning from one direction to another
        // reports nothing.
        if (pad.hatPresent[i] && centred(before.rgdwPOV[hat]) && _kovMswInputHatOn(now.rgdwPOV[hat], i % 4))
            finds.push_back(13 + i);
    }
    for (uint32_t i = 0; i < 32; ++i) {
        if (pad.buttonPresent[i] && (now.rgbButtons[i] & 0x80) && !(before.rgbButtons[i] & 0x80))
            finds.push_back(29 + i);
    }
    return finds;
}
