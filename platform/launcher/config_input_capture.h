#pragma once

#include "platform/launcher/config_dialog.h"

#include <vector>

// The codes of what changed between two states of a pad, in pad-code
// order: an axis crossing its low threshold downwards (negative code) or its
// high threshold upwards (positive code), a hat leaving the centre (each
// code whose sector holds the new value), a button pressed.
std::vector<KOVRA_PAD_CODE> _inputCaptureFinds(const KOVRA_MSW_CONFIG_PAD& pad, const DIJOYSTATE& before,
    const DIJOYSTATE& now);
