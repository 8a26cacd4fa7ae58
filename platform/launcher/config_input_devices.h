#pragma once

#include "platform/launcher/config_dialog.h"

// The controller tab's devices: the keyboard and the list of attached pads.

// The DirectInput enumeration callbacks of the pad list (a pad that cannot
// be opened or asked what it has is left out); both always continue.
int32_t _inputEnumDevice(const DIDEVICEINSTANCEW* instance, void* config);
int32_t _inputEnumObject(const DIDEVICEOBJECTINSTANCEW* object, void* pad);
// The listed pad with this instance GUID, or null.
KOVRA_MSW_CONFIG_PAD* _inputFindDevice(const KOVRA_MSW_CONFIG& config, const GUID& instance);
// The listed pad of a pad in use, or null.
KOVRA_MSW_CONFIG_PAD* _inputFindPadDevice(uint32_t pad, const KOVRA_MSW_INPUT_SETTING& settings,
    const KOVRA_MSW_CONFIG& config);
// Releases the pads' devices and the keyboard's; may run again.
void _inputRelease(KOVRA_MSW_CONFIG& config);
