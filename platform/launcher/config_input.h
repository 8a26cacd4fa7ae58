#pragma once

#include "platform/launcher/config_dialog.h"
#include "platform/launcher/config_ini.h"

#include <string>
#include <vector>

// The controller tab: the settings, the attached pads and the page. Each
// function that takes the dialog does nothing without an input record in
// the desc.

// The setup sub-dialog's index of the keyboard (0-3 are the pads), and the
// assignment sub-dialog's index of a pad's device choice (0-15 are buttons).
inline constexpr uint32_t KOV_MSW_CONFIG_KEYBOARD = 4;
inline constexpr uint32_t KOV_MSW_CONFIG_DEVICE = 16;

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

// The keyboard device and the list of attached pads (a pad that cannot be
// opened or asked what it has is left out), then the page's controls in the
// tab's display area, hidden.
void _inputCreate(KOVRA_MSW_CONFIG& config, int32_t pageLeft, int32_t pageTop, int32_t pageWidth);
// The DirectInput enumeration callbacks of the list; both always continue.
int32_t _inputEnumDevice(const DIDEVICEINSTANCEW* instance, void* config);
int32_t _inputEnumObject(const DIDEVICEOBJECTINSTANCEW* object, void* pad);
// The listed pad with this instance GUID, or null.
KOVRA_MSW_CONFIG_PAD* _inputFindDevice(const KOVRA_MSW_CONFIG& config, const GUID& instance);
// The listed pad of a pad in use, or null.
KOVRA_MSW_CONFIG_PAD* _inputFindPadDevice(uint32_t pad, const KOVRA_MSW_INPUT_SETTING& settings,
    const KOVRA_MSW_CONFIG& config);
// Releases the pads' devices and the keyboard's; may run again.
void _inputRelease(KOVRA_MSW_CONFIG& config);

// Shows the keyboard row and the desc's pad rows, each with its device.
void _inputShow(KOVRA_MSW_CONFIG& config);
void _inputHide(KOVRA_MSW_CONFIG& config);
// A "設定" of the page runs the setup sub-dialog. Always false (not
// handled), so the tab control sees the command too.
bool _inputCommand(KOVRA_MSW_CONFIG& config, HWND control);

// Labels of pad codes: the list style of the information text and the
// setup sub-dialog, the capture style of the assignment sub-dialog.
enum class KovMswPadLabel { List, Capture };
std::u16string _inputPadCodeLabel(KOVRA_PAD_CODE code, KovMswPadLabel style);
// The keyboard's name of a key, "unknown" when it has none or there is no
// keyboard.
std::u16string _inputKeyName(IDirectInputDevice8W* keyboard, uint32_t code);
// The information text's controller part.
std::u16string _inputMakeInfo(const KOVRA_MSW_CONFIG& config);

// The codes of what changed between two states of a pad, in pad-code
// order: an axis crossing its low threshold downwards (negative code) or its
// high threshold upwards (positive code), a hat leaving the centre (each
// code whose sector holds the new value), a button pressed.
std::vector<KOVRA_PAD_CODE> _inputCaptureFinds(const KOVRA_MSW_CONFIG_PAD& pad, const DIJOYSTATE& before,
    const DIJOYSTATE& now);
// Assigns a pad just given a device: directions first to the required
// buttons that prefer them, then buttons to the required ones, then the
// same for the rest; each physical input at most once.
void _inputAutoAssign(KOVRA_MSW_INPUT_SETTING& settings, uint32_t pad, const KOVRA_MSW_INPUT_TYPE& layout,
    const KOVRA_MSW_CONFIG_PAD& device);
// Moves codes from optional buttons (other than `just`, the button just set,
// or 16 for none) to required buttons left without one, highest first.
void _inputFillRequired(KOVRA_MSW_INPUT_SETTING& settings, uint32_t pad, const KOVRA_MSW_INPUT_TYPE& layout,
    uint32_t just);

// The setup sub-dialog of a pad (0-3) or the keyboard (4), modal to the
// dialog; its "OK" writes the desc's input settings.
void _inputSetupRun(uint32_t index, KOVRA_MSW_CONFIG& config);
