#pragma once

#include <cstdint>

// The chosen display, shared by the launcher (which fills it), the main
// window (which takes its size and style from it), the framework video device
// and the game's own start-up.

// Colour kinds of a mode; any other value never qualifies.
inline constexpr int32_t KOV_MSW_VIDEO_FULLSCREEN_32 = 0;
inline constexpr int32_t KOV_MSW_VIDEO_FULLSCREEN_16 = 1;
inline constexpr int32_t KOV_MSW_VIDEO_WINDOW = 2;

// One entry of the game's mode table, and the chosen mode of the settings.
struct KOVRA_MSW_VIDEO_MODE {
    int32_t colorKind;
    uint32_t width;
    uint32_t height;
    // The game's own word, carried along and never interpreted here.
    uint32_t value;
};

// Bits of KOVRA_MSW_VIDEO_SETTING::flags.
inline constexpr uint32_t KOV_MSW_VIDEO_VALID = 0x1;
inline constexpr uint32_t KOV_MSW_VIDEO_TEXTURE_COMPRESSION = 0x2;
inline constexpr uint32_t KOV_MSW_VIDEO_NO_FLIP = 0x4;
inline constexpr uint32_t KOV_MSW_VIDEO_COMPATIBLE = 0x8;

// Without the valid bit the record holds no usable choice.
struct KOVRA_MSW_VIDEO_SETTING {
    uint32_t flags;
    uint32_t adapter;
    KOVRA_MSW_VIDEO_MODE mode;
};
