/*
 * Pure conversions used by the pad records. A settings code decodes to a mapping, and an axis's
 * DirectInput range becomes a centre and half range. On each poll, _kovMswInputPadValue reads the
 * button byte, axis LONG or hat POV that a mapping names and scales it to 0-1. Unless bit 0 of the
 * analog flag is set, it then thresholds the result to 0 or 1.
 */
#include "platform/input/input_device_values.h"

#include <cstring>

KOVRA_MSW_INPUT_MAPPING _kovMswInputDecodePadCode(KOVRA_PAD_CODE code, uint32_t analog)
{
    // Code 29 gives button 0, code 1 gives axis index 0 and code 13 gives hat index 0. Code 0 and
    // codes above 60 map to none.
    if (code >= 29 && code <= 60)
        return {KOV_MSW_INPUT_BUTTON, code - 29, analog};
    if (code >= 1 && code <= 12)
        return {KOV_MSW_INPUT_AXIS, code - 1, analog};
    if (code >= 13 && code <= 28)
        return {KOV_MSW_INPUT_HAT, code - 13, analog};
    return {KOV_MSW_INPUT_NONE, 0, 0};
}

KOVRA_MSW_INPUT_RANGE _kovMswInputAxisRange(int32_t min, int32_t max)
{
    // The sum of two extreme ends does not fit 32 bits.
    const float centre = static_cast<float>(int64_t{min} + max) * 0.5f;
    // For a range of 0-65535, both the centre and the half range are 32767.5.
    return {centre, static_cast<float>(max) - centre};
}

float _kovMswInputAxisValue(int32_t value, KOVRA_MSW_INPUT_RANGE range, bool positive)
{
    // An axis whose range could not be read has no half range to scale by.
    if (range.halfRange == 0.0f)
        return 0.0f;
    const float n = (static_cast<float>(value) - range.centre) / range.halfRange;
    const float d = positive ? n : -n;
    if (d > 0.9f)
        return 1.0f;
    if (d <= 0.2f)
        return 0.0f;
    // Maps 0.2-0.9 onto 0-1: a d of 0.55 gives 0.35 × 1.4285715 = 0.5.
    return (d - 0.2f) * 1.4285715f;
}

bool _kovMswInputHatOn(uint32_t pov, uint32_t direction)
{
    // DirectInput marks a centred POV by setting its low word to 0xFFFF.
    if ((pov & 0xFFFF) == 0xFFFF)
        return false;
    switch (direction) {
    case 0:
        // Ranges overlap at the diagonals: a POV of 4500 turns on both up and right, while 9000
        // turns on only right.
        return pov >= 29300 || pov <= 6800;
    case 1:
        return pov >= 11300 && pov <= 24800;
    case 2:
        return pov >= 20300 && pov <= 33800;
    default:
        return pov >= 2300 && pov <= 15800;
    }
}

float _kovMswInputDigital(float value)
{
    return value > 0.5f ? 1.0f : 0.0f;
}

float _kovMswInputPadValue(const KOVRA_MSW_INPUT& record, uint32_t input, const DIJOYSTATE& state)
{
    const KOVRA_MSW_INPUT_MAPPING& mapping = record.mappings[input];
    float value = 0.0f;
    switch (mapping.kind) {
    case KOV_MSW_INPUT_BUTTON:
        value = (state.rgbButtons[mapping.index] & 0x80) ? 1.0f : 0.0f;
        break;
    case KOV_MSW_INPUT_AXIS: {
        // The axes are the first six LONGs of the state, two codes each.
        int32_t raw;
        // Indices 0 and 1 read X at offset 0, and indices 2 and 3 read Y at offset 4. Odd indices
        // are the positive half.
        std::memcpy(&raw, reinterpret_cast<const char*>(&state) + mapping.index / 2 * sizeof raw, sizeof raw);
        value = _kovMswInputAxisValue(raw, record.ranges[mapping.index], mapping.index % 2 == 1);
        break;
    }
    case KOV_MSW_INPUT_HAT:
        // Each hat has four directions, so index 5 is hat 1, pointing down.
        value = _kovMswInputHatOn(state.rgdwPOV[mapping.index / 4], mapping.index % 4) ? 1.0f : 0.0f;
        break;
    default:
        break;
    }
    return (mapping.analog & 1) ? value : _kovMswInputDigital(value);
}
