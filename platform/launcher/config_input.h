#pragma once

#include "platform/launcher/config_dialog.h"

// The controller settings. Each does nothing without an input record in
// the desc.

// The keyboard takes the type (with its buttons' default keys) when the
// type is one of the desc's; otherwise type 0 with no keys.
void _inputSetKeyboardType(KOVRA_MSW_INPUT_SETTING& settings, uint32_t type, const KOVRA_MSW_CONFIG_DESC& desc);
// The pad goes out of use with the type (0 when it is none of the desc's)
// and no assignments.
void _inputSetPadType(uint32_t pad, KOVRA_MSW_INPUT_SETTING& settings, uint32_t type, const KOVRA_MSW_CONFIG_DESC& desc);
// The keyboard with type 0, every pad out of use.
void _inputDefaultSetting(KOVRA_MSW_CONFIG& config);
