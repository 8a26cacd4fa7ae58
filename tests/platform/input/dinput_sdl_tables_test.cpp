/*
 * Checks the fixed conversions behind the SDL input driver. SDL scancodes become set-one make
 * codes, SDL hat bitmasks become POV angles, and an SDL joystick GUID plus an ordinal becomes an
 * instance GUID.
 */
#include "platform/input/dinput_keycodes.h"
#include "platform/input/dinput_sdl_driver.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Extended keys take the second byte of their E0-prefixed code with bit 7 set. Right Ctrl is E0
// 1D, so 0x1D | 0x80 = 0x9D. Scancodes with no key, including the one past the table, give 0.
TEST(DInputSdlTables, KeysGetTheirSetOneMakeCodes)
{
    struct Case {
        SDL_Scancode scancode;
        uint8_t code;
    };
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x01},
        {SDL_SCANCODE_1, 0x02},
        {SDL_SCANCODE_0, 0x0B},
        {SDL_SCANCODE_Q, 0x10},
        {SDL_SCANCODE_P, 0x19},
        {SDL_SCANCODE_RETURN, 0x1C},
        {SDL_SCANCODE_LCTRL, 0x1D},
        {SDL_SCANCODE_A, 0x1E},
        {SDL_SCANCODE_L, 0x26},
        {SDL_SCANCODE_GRAVE, 0x29},
        {SDL_SCANCODE_LSHIFT, 0x2A},
        {SDL_SCANCODE_Z, 0x2C},
        {SDL_SCANCODE_M, 0x32},
        {SDL_SCANCODE_SLASH, 0x35},
        {SDL_SCANCODE_RSHIFT, 0x36},
        {SDL_SCANCODE_LALT, 0x38},
        {SDL_SCANCODE_SPACE, 0x39},
        {SDL_SCANCODE_F1, 0x3B},
        {SDL_SCANCODE_F10, 0x44},
        {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
        {SDL_SCANCODE_KP_7, 0x47},
        {SDL_SCANCODE_KP_PERIOD, 0x53},
        {SDL_SCANCODE_F11, 0x57},
        {SDL_SCANCODE_F12, 0x58},
        {SDL_SCANCODE_INTERNATIONAL2, 0x70},
        {SDL_SCANCODE_INTERNATIONAL3, 0x7D},
        // 0xE0-prefixed keys carry bit 7.
        {SDL_SCANCODE_KP_ENTER, 0x9C},
        {SDL_SCANCODE_RCTRL, 0x9D},
        {SDL_SCANCODE_KP_DIVIDE, 0xB5},
        {SDL_SCANCODE_RALT, 0xB8},
        {SDL_SCANCODE_HOME, 0xC7},
        {SDL_SCANCODE_UP, 0xC8},
        {SDL_SCANCODE_PAGEUP, 0xC9},
        {SDL_SCANCODE_LEFT, 0xCB},
        {SDL_SCANCODE_RIGHT, 0xCD},
        {SDL_SCANCODE_END, 0xCF},
        {SDL_SCANCODE_DOWN, 0xD0},
        {SDL_SCANCODE_PAGEDOWN, 0xD1},
        {SDL_SCANCODE_INSERT, 0xD2},
        {SDL_SCANCODE_DELETE, 0xD3},
        {SDL_SCANCODE_LGUI, 0xDB},
        {SDL_SCANCODE_APPLICATION, 0xDD},
        {SDL_SCANCODE_PAUSE, 0xC5},
        // Keys without a code.
        {SDL_SCANCODE_UNKNOWN, 0},
        {SDL_SCANCODE_F24, 0},
        {static_cast<SDL_Scancode>(SDL_NUM_SCANCODES), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dinput8::keyCodeFromScancode(c.scancode), c.code) << c.scancode;
}

// Angles run clockwise from up in steps of 4500. Left with right cancels, so left, right and up
// together leave only up, which is 0.
TEST(DInputSdlTables, HatPositionsBecomeHundredthsOfADegree)
{
    struct Case {
        uint8_t hat;
        uint32_t pov;
    };
    const Case cases[] = {
        {SDL_HAT_CENTERED, DIJOYSTATE_POV_CENTRED},
        {SDL_HAT_UP, 0},
        {SDL_HAT_RIGHTUP, 4500},
        {SDL_HAT_RIGHT, 9000},
        {SDL_HAT_RIGHTDOWN, 13500},
        {SDL_HAT_DOWN, 18000},
        {SDL_HAT_LEFTDOWN, 22500},
        {SDL_HAT_LEFT, 27000},
        {SDL_HAT_LEFTUP, 31500},
        // Opposite directions at once cancel out.
        {SDL_HAT_UP | SDL_HAT_DOWN, DIJOYSTATE_POV_CENTRED},
        {SDL_HAT_LEFT | SDL_HAT_RIGHT | SDL_HAT_UP, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dinput8::povFromHat(c.hat), c.pov) << int{c.hat};
}

TEST(DInputSdlTables, InstancesOfOneKindDifferByTheirOrdinal)
{
    // The bytes are 0, 17, ..., 255, so every byte differs and a copy shows up byte for byte.
    SDL_JoystickGUID guid;
    for (int i = 0; i < 16; ++i)
        guid.data[i] = static_cast<Uint8>(i * 17);
    // Ordinal 0 gives the SDL GUID bytes unchanged. Ordinal 1 gives a different GUID with the same
    // Data2, and the same ordinal gives the same GUID again.
    const GUID first = dinput8::instanceGuid(guid, 0);
    EXPECT_EQ(std::memcmp(&first, guid.data, sizeof first), 0);
    const GUID second = dinput8::instanceGuid(guid, 1);
    EXPECT_NE(second, first);
    EXPECT_EQ(second.Data2, first.Data2);
    EXPECT_EQ(dinput8::instanceGuid(guid, 1), second);
}

} // namespace
