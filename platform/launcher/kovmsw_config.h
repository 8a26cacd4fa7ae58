#pragma once

#include "base/kov/kovresult.h"
#include "platform/input/input_devices.h"
#include "platform/video/video_setting.h"

#include <cstdint>

// The launcher: the dialog in which the player picks the display and the
// controls before the game's window exists. The game says what it offers
// (display modes, input layouts) and where the choices go; the dialog loads
// the previous choices from the ini file and saves the new ones there.

// Room of a desc: input types, buttons of a type, pad rows.
inline constexpr uint32_t KOV_MSW_CONFIG_INPUT_TYPES = 4;
inline constexpr uint32_t KOV_MSW_CONFIG_BUTTONS = KOV_MSW_INPUT_COUNT;
inline constexpr uint32_t KOV_MSW_CONFIG_PADS = KOV_MSW_PAD_COUNT;

// One logical button of an input layout. Bits of the flags: 0 optional,
// 1 prefers a direction, 2 may be analog. The default key is a DirectInput
// key code.
struct KOVRA_MSW_INPUT_BUTTON {
    const char16_t* name;
    uint32_t flags;
    uint32_t defaultKey;
};

struct KOVRA_MSW_INPUT_TYPE {
    const char16_t* name;
    const KOVRA_MSW_INPUT_BUTTON* buttons;
    uint32_t buttonCount;
};

// What the game offers the launcher and where the results go; the caller
// owns everything it points to. A null video (input) record means no video
// (controller) tab.
struct KOVRA_MSW_CONFIG_DESC {
    uint16_t icon; // not used: the dialogs have no icon here
    const char16_t* title;
    const char16_t* logHeader; // may be null
    KOVRA_MSW_VIDEO_SETTING* video;
    const KOVRA_MSW_VIDEO_MODE* modes;
    uint32_t modeCount;
    uint32_t minTextureSize; // 0: no limit
    KOVRA_MSW_INPUT_SETTING* input;
    const KOVRA_MSW_INPUT_TYPE* inputTypes;
    uint32_t inputTypeCount; // at most KOV_MSW_CONFIG_INPUT_TYPES
    uint32_t padCount;       // at most KOV_MSW_CONFIG_PADS
};

// Parts of the platform start-up and shut-down: the font unit and the
// dialogs' window class. kovMswConfigRun runs between the two.
void _kovMswConfigInit();
void _kovMswConfigTerm();

// Runs the dialog on the window system's current back end and returns
// 1 when the game is to start (the settings were saved and written into the
// desc's records), KOV_MSW_CLOSED when the player cancelled or closed it,
// KOV_MSW_NOT_MADE when its window cannot be made and KOV_MSW_BAD_ARGUMENT
// for a desc beyond its room (more than 4 input types or pads, more than 16
// buttons a type, a count without its table).
//
// With `show` 0 the dialog is never shown: it loads the saved settings (or
// the defaults) and starts at once. It does the same, with a message in the
// log, when nobody could answer it (no display, or no test playing the user).
KOVRA_RESULT kovMswConfigRun(const KOVRA_MSW_CONFIG_DESC* desc, int32_t show);
