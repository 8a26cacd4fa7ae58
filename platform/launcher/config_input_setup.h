#pragma once

#include "platform/launcher/config_dialog.h"

// The setup sub-dialog's index of the keyboard (0-3 are the pads).
inline constexpr uint32_t KOV_MSW_CONFIG_KEYBOARD = 4;

// The setup sub-dialog of a pad (0-3) or the keyboard (4), modal to the
// dialog; its "OK" writes the desc's input settings. Nothing without an
// input record in the desc.
void _inputSetupRun(uint32_t index, KOVRA_MSW_CONFIG& config);
