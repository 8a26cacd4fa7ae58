#pragma once

#include "platform/input/dinput.h"

#include <cstdint>

// The keyboard and pad records of the main window: each turns its device's
// raw state into up to 16 input values between 0 and 1, one per logical
// button of the game's input type. Main thread only.

inline constexpr uint32_t KOV_MSW_INPUT_COUNT = 16;
inline constexpr uint32_t KOV_MSW_PAD_COUNT = 4;

// How one logical button of a pad is assigned: 0 none; 1-12 an axis
// half-direction (axis (code - 1) / 2 of X, Y, Z, Rx, Ry, Rz; odd codes
// negative); 13-28 a hat direction (hat (code - 13) / 4; up, down, left,
// right); 29-60 button code - 29; anything else none.
using KOVRA_PAD_CODE = uint32_t;

// The launcher's input settings, handed to the main window.
struct KOVRA_MSW_INPUT_SETTING {
    uint32_t keyboardType; // the game's input type of the keyboard
    uint32_t keyboardKeys[KOV_MSW_INPUT_COUNT]; // DirectInput key codes; 0 = none
    uint32_t padFlags[KOV_MSW_PAD_COUNT]; // bit 0: the pad is in use
    GUID padInstances[KOV_MSW_PAD_COUNT];
    uint32_t padTypes[KOV_MSW_PAD_COUNT];
    KOVRA_PAD_CODE padCodes[KOV_MSW_PAD_COUNT][KOV_MSW_INPUT_COUNT];
    uint32_t padAnalog[KOV_MSW_PAD_COUNT][KOV_MSW_INPUT_COUNT]; // bit 0: analog
};

enum : uint32_t {
    KOV_MSW_INPUT_NONE = 0,
    KOV_MSW_INPUT_BUTTON = 1,
    KOV_MSW_INPUT_AXIS = 2, // one half-direction of an axis
    KOV_MSW_INPUT_HAT = 3, // one direction of a hat
};

// One pad input: its kind, the pad code minus the first code of the kind
// (29, 1 or 13) and the analog flag from the settings.
struct KOVRA_MSW_INPUT_MAPPING {
    uint32_t kind;
    uint32_t index;
    uint32_t analog;
};

struct KOVRA_MSW_INPUT_RANGE {
    float centre;
    float halfRange;
};

// A device record: the keyboard interface or the pad interface, never both.
struct KOVRA_MSW_INPUT {
    uint32_t type; // the game's input type of the device
    uint32_t count; // inputs: 1 + the index of the last assigned one
    float values[KOV_MSW_INPUT_COUNT]; // from the last poll
    IDirectInputDevice8W* keyboard;
    uint32_t keys[KOV_MSW_INPUT_COUNT];
    IDirectInputDevice8W* pad;
    KOVRA_MSW_INPUT_RANGE ranges[12]; // per axis code 1-12
    KOVRA_MSW_INPUT_MAPPING mappings[KOV_MSW_INPUT_COUNT];
};

// Empty without a window, settings or DirectInput object, or when the device
// cannot be made (reported at level 3: the game runs without it).
KOVRA_MSW_INPUT* kovMswInputCreateKeyboard(const KOVRA_MSW_INPUT_SETTING* settings, HWND window);
// Also empty for a pad index of 4 or more and a pad that is not in use.
KOVRA_MSW_INPUT* kovMswInputCreatePad(HWND window, const KOVRA_MSW_INPUT_SETTING* settings, uint32_t pad);
// Releases the record's interfaces and frees it.
void kovMswInputRelease(KOVRA_MSW_INPUT* record);

// The four functions of the game's input-device interface; `record` is a
// KOVRA_MSW_INPUT and `input` is below its count.
// Reads the device and recomputes the values; a device that cannot be read
// gives values of 0 for this frame.
void kovMswInputPoll(void* record);
uint32_t kovMswInputGetCount(void* record);
// 0 for a keyboard, else the analog flag of the input as set (bit 0).
uint32_t kovMswInputIsAnalog(void* record, uint32_t input);
float kovMswInputGetValue(void* record, uint32_t input);

// Device making shared with the launcher: the keyboard non-exclusive in the
// foreground, a pad exclusive in the foreground. Empty without a DirectInput
// object or when a step fails.
IDirectInputDevice8W* _kovMswInputCreateKeyboardDevice(HWND window);
IDirectInputDevice8W* _kovMswInputCreatePadDevice(const GUID& instance, HWND window);
// Acquire, Poll and GetDeviceState; false as soon as one of them fails.
bool _kovMswInputReadState(IDirectInputDevice8W* device, void* buffer, uint32_t size);
