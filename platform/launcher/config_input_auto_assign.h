#pragma once

#include "platform/launcher/config_dialog.h"

// Assigns a pad just given a device: directions first to the required
// buttons that prefer them, then buttons to the required ones, then the
// same for the rest; each physical input at most once.
void _inputAutoAssign(KOVRA_MSW_INPUT_SETTING& settings, uint32_t pad, const KOVRA_MSW_INPUT_TYPE& layout,
    const KOVRA_MSW_CONFIG_PAD& device);
// Moves codes from optional buttons (other than `just`, the button just set,
// or 16 for none) to required buttons left without one, highest first.
void _inputFillRequired(KOVRA_MSW_INPUT_SETTING& settings, uint32_t pad, const KOVRA_MSW_INPUT_TYPE& layout,
    uint32_t just);
