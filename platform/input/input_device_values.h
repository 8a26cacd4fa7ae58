#pragma once

#include "platform/input/input_devices.h"

#include <cstdint>

// How a pad record turns raw state into input values.

KOVRA_MSW_INPUT_MAPPING _kovMswInputDecodePadCode(KOVRA_PAD_CODE code, uint32_t analog);

// Centre and half range of an axis from its range.
KOVRA_MSW_INPUT_RANGE _kovMswInputAxisRange(int32_t min, int32_t max);

// One half-direction of an axis: 0 up to a fifth of the way out, 1 from
// nine tenths, linear between. An axis without a range gives 0.
float _kovMswInputAxisValue(int32_t value, KOVRA_MSW_INPUT_RANGE range, bool positive);

// Whether a hat at `pov` turns on `direction` (0 up, 1 down, 2 left, 3
// right); each direction covers 135 degrees, so a diagonal turns on two.
bool _kovMswInputHatOn(uint32_t pov, uint32_t direction);

// An input that is not analog is on above one half.
float _kovMswInputDigital(float value);

// The value of pad input `input` of `record` in `state`.
float _kovMswInputPadValue(const KOVRA_MSW_INPUT& record, uint32_t input, const DIJOYSTATE& state);
