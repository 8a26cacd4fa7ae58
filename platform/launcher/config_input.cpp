/*
 * Resets the keyboard and pad parts of the desc's input settings against its input types. The
 * default setting calls the two setters with type 0 for the keyboard and for each pad.
 */
#include "platform/launcher/config_input.h"

void _inputSetKeyboardType(KOVRA_MSW_INPUT_SETTING& settings, uint32_t type, const KOVRA_MSW_CONFIG_DESC& desc)
{
    // Clearing first means an out-of-range type leaves type 0 with every key 0.
    settings.keyboardType = 0;
    for (uint32_t& key : settings.keyboardKeys)
        key = 0;
    if (type >= desc.inputTypeCount)
        return;
    settings.keyboardType = type;
    const KOVRA_MSW_INPUT_TYPE& layout = desc.inputTypes[type];
    // Only the layout's first buttonCount keys get defaults; the rest stay 0.
    for (uint32_t button = 0; button < layout.buttonCount; ++button)
        settings.keyboardKeys[button] = layout.buttons[button].defaultKey;
}

void _inputSetPadType(uint32_t pad, KOVRA_MSW_INPUT_SETTING& settings, uint32_t type, const KOVRA_MSW_CONFIG_DESC& desc)
{
    settings.padFlags[pad] = 0;
    // The pad's codes and analog marks are cleared for every input slot, not just the layout's
    // buttons.
    settings.padTypes[pad] = type < desc.inputTypeCount ? type : 0;
    for (uint32_t button = 0; button < KOV_MSW_INPUT_COUNT; ++button) {
        settings.padCodes[pad][button] = 0;
        settings.padAnalog[pad][button] = 0;
    }
}

void _inputDefaultSetting(KOVRA_MSW_CONFIG& config)
{
    KOVRA_MSW_INPUT_SETTING* settings = config.desc->input;
    // Without an input record there is nothing to reset.
    if (!settings)
        return;
    _inputSetKeyboardType(*settings, 0, *config.desc);
    for (uint32_t pad = 0; pad < KOV_MSW_PAD_COUNT; ++pad)
        _inputSetPadType(pad, *settings, 0, *config.desc);
}
