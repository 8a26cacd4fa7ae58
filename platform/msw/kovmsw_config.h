#pragma once

#include "platform/input/input_devices.h"

#include <cstdint>

// The launcher: what the game offers it (display modes, input layouts) and
// what it hands back (the chosen video and input settings).

// Bits of KOVRA_MSW_VIDEO_SETTING::flags.
enum : uint32_t {
    KOV_MSW_VIDEO_VALID = 0x1,
    KOV_MSW_VIDEO_COMPRESS = 0x2,
    KOV_MSW_VIDEO_NO_FLIP = 0x4,
    KOV_MSW_VIDEO_COMPATIBLE = 0x8,
};

// Colour kinds of a display mode.
enum : uint32_t {
    KOV_MSW_VIDEO_FULL32 = 0,
    KOV_MSW_VIDEO_FULL16 = 1,
    KOV_MSW_VIDEO_WINDOW = 2,
};

struct KOVRA_MSW_VIDEO_SETTING {
    uint32_t flags;
    uint32_t adapter; // Direct3D 9 adapter ordinal
    uint32_t colorKind;
    uint32_t width;
    uint32_t height;
    uint32_t modeTag;
};

struct KOVRA_MSW_VIDEO_MODE {
    uint32_t colorKind;
    uint32_t width;
    uint32_t height;
    uint32_t modeTag;
};

// One logical button of an input layout. Bit 0 of the flags is read by the
// button-assignment dialogs; the default key is a DirectInput key code.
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

struct KOVRA_MSW_CONFIG_DESC {
    uint16_t icon;
    const char16_t* title;
    const char16_t* logHeader;
    KOVRA_MSW_VIDEO_SETTING* video;
    const KOVRA_MSW_VIDEO_MODE* modes;
    uint32_t modeCount;
    uint32_t minTextureSize;
    KOVRA_MSW_INPUT_SETTING* input;
    const KOVRA_MSW_INPUT_TYPE* inputTypes;
    uint32_t inputTypeCount;
    uint32_t padCount;
};

// Runs the launcher and writes the chosen settings through the record's
// pointers. With `show` 0 it starts at once with the stored settings.
// Non-negative to start the game, negative when cancelled or when the
// dialog could not be made.
//
// Until the dialog exists it always starts at once: windowed 640 x 480 on
// adapter 0 with compressed textures, the keyboard as input type 0 on that
// type's default keys, no pads.
int32_t kovMswConfigRun(const KOVRA_MSW_CONFIG_DESC* desc, int32_t show);
