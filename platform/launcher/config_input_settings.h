#pragma once

#include "platform/launcher/config_dialog.h"
#include "platform/launcher/config_ini.h"

#include <string>

// The controller tab's settings: the desc's input types and the input
// record kept in the ini file. Each function that takes the dialog does
// nothing without an input record in the desc.

// A name of the desc's tables; null reads as "".
inline const char16_t* _inputName(const char16_t* name)
{
    return name ? name : u"";
}

// The buttons of a type: none for a type that is not one of the desc's, so
// no table is read past its end.
uint32_t _inputButtonCount(const KOVRA_MSW_CONFIG_DESC& desc, uint32_t type);
// Whether button n of an existing type must be assigned (flags bit 0 clear).
bool _inputIsRequired(const KOVRA_MSW_CONFIG_DESC& desc, uint32_t type, uint32_t n);
uint32_t _inputRequiredCount(const KOVRA_MSW_CONFIG_DESC& desc, uint32_t type);

// The keyboard takes the type (with its buttons' default keys) when the
// type is one of the desc's; otherwise type 0 with no keys.
void _inputSetKeyboardType(KOVRA_MSW_INPUT_SETTING& settings, uint32_t type, const KOVRA_MSW_CONFIG_DESC& desc);
// The pad goes out of use with the type (0 when it is none of the desc's)
// and no assignments.
void _inputSetPadType(uint32_t pad, KOVRA_MSW_INPUT_SETTING& settings, uint32_t type, const KOVRA_MSW_CONFIG_DESC& desc);
// The keyboard with type 0, every pad out of use.
void _inputDefaultSetting(KOVRA_MSW_CONFIG& config);
// The saved settings over the defaults. A saved pad that is not attached
// now, or whose type no longer exists, goes out of use and one message box
// says so; without DirectInput a message box says that and the defaults
// stay. Key codes above 255 read as the button's default key, pad codes
// outside 1-60 as 0; values that are not numbers count as missing.
void _inputLoadSetting(const std::u16string& iniPath, KOVRA_MSW_CONFIG& config);
void _inputSaveSetting(const KOVRA_MSW_CONFIG& config, KovMswConfigBatch& batch);
