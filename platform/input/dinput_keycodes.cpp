/*
 * Translates SDL scancodes to DirectInput key codes and key codes to names, all from the single
 * keyCodes table. Two arrays are built from it at compile time. One is indexed by scancode and
 * gives the code, or 0 when the scancode is unlisted. The other is indexed by code and gives the
 * name of the first entry with that code, or null when no entry has it. keyboardHasKey tests that
 * pointer for null; keyNameFromCode also turns empty names into null, so a key can exist yet have
 * no name.
 */
#include "platform/input/dinput_keycodes.h"

#include <array>

namespace dinput8 {

namespace {

// An entry with an empty name still counts as a key, because only a null pointer marks a missing
// code.
struct Key {
    SDL_Scancode scancode;
    uint8_t code;
    // What SDL calls the key ("" for the keys it gives no name).
    const char* name;
};

// SDL numbers keys by their place on a US keyboard (USB usage), as scan code
// set 1 does: each entry is a place, its make code and its name.
constexpr Key keyCodes[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, "Escape"},
    {SDL_SCANCODE_1, 0x02, "1"},
    {SDL_SCANCODE_2, 0x03, "2"},
    {SDL_SCANCODE_3, 0x04, "3"},
    {SDL_SCANCODE_4, 0x05, "4"},
    {SDL_SCANCODE_5, 0x06, "5"},
    {SDL_SCANCODE_6, 0x07, "6"},
    {SDL_SCANCODE_7, 0x08, "7"},
    {SDL_SCANCODE_8, 0x09, "8"},
    {SDL_SCANCODE_9, 0x0A, "9"},
    {SDL_SCANCODE_0, 0x0B, "0"},
    {SDL_SCANCODE_MINUS, 0x0C, "-"},
    {SDL_SCANCODE_EQUALS, 0x0D, "="},
    {SDL_SCANCODE_BACKSPACE, 0x0E, "Backspace"},
    {SDL_SCANCODE_TAB, 0x0F, "Tab"},
    {SDL_SCANCODE_Q, 0x10, "Q"},
    {SDL_SCANCODE_W, 0x11, "W"},
    {SDL_SCANCODE_E, 0x12, "E"},
    {SDL_SCANCODE_R, 0x13, "R"},
    {SDL_SCANCODE_T, 0x14, "T"},
    {SDL_SCANCODE_Y, 0x15, "Y"},
    {SDL_SCANCODE_U, 0x16, "U"},
    {SDL_SCANCODE_I, 0x17, "I"},
    {SDL_SCANCODE_O, 0x18, "O"},
    {SDL_SCANCODE_P, 0x19, "P"},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, "["},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, "]"},
    {SDL_SCANCODE_RETURN, 0x1C, "Return"},
    {SDL_SCANCODE_LCTRL, 0x1D, "Left Ctrl"},
    {SDL_SCANCODE_A, 0x1E, "A"},
    {SDL_SCANCODE_S, 0x1F, "S"},
    {SDL_SCANCODE_D, 0x20, "D"},
    {SDL_SCANCODE_F, 0x21, "F"},
    {SDL_SCANCODE_G, 0x22, "G"},
    {SDL_SCANCODE_H, 0x23, "H"},
    {SDL_SCANCODE_J, 0x24, "J"},
    {SDL_SCANCODE_K, 0x25, "K"},
    {SDL_SCANCODE_L, 0x26, "L"},
    {SDL_SCANCODE_SEMICOLON, 0x27, ";"},
    {SDL_SCANCODE_APOSTROPHE, 0x28, "'"},
    {SDL_SCANCODE_GRAVE, 0x29, "`"},
    {SDL_SCANCODE_LSHIFT, 0x2A, "Left Shift"},
    {SDL_SCANCODE_BACKSLASH, 0x2B, "\\"},
    {SDL_SCANCODE_Z, 0x2C, "Z"},
    {SDL_SCANCODE_X, 0x2D, "X"},
    {SDL_SCANCODE_C, 0x2E, "C"},
    {SDL_SCANCODE_V, 0x2F, "V"},
    {SDL_SCANCODE_B, 0x30, "B"},
    {SDL_SCANCODE_N, 0x31, "N"},
    {SDL_SCANCODE_M, 0x32, "M"},
    {SDL_SCANCODE_COMMA, 0x33, ","},
    {SDL_SCANCODE_PERIOD, 0x34, "."},
    {SDL_SCANCODE_SLASH, 0x35, "/"},
    {SDL_SCANCODE_RSHIFT, 0x36, "Right Shift"},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, "Keypad *"},
    {SDL_SCANCODE_LALT, 0x38, "Left Alt"},
    {SDL_SCANCODE_SPACE, 0x39, "Space"},
    {SDL_SCANCODE_CAPSLOCK, 0x3A, "CapsLock"},
    {SDL_SCANCODE_F1, 0x3B, "F1"},
    {SDL_SCANCODE_F2, 0x3C, "F2"},
    {SDL_SCANCODE_F3, 0x3D, "F3"},
    {SDL_SCANCODE_F4, 0x3E, "F4"},
    {SDL_SCANCODE_F5, 0x3F, "F5"},
    {SDL_SCANCODE_F6, 0x40, "F6"},
    {SDL_SCANCODE_F7, 0x41, "F7"},
    {SDL_SCANCODE_F8, 0x42, "F8"},
    {SDL_SCANCODE_F9, 0x43, "F9"},
    {SDL_SCANCODE_F10, 0x44, "F10"},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, "Numlock"},
    {SDL_SCANCODE_SCROLLLOCK, 0x46, "ScrollLock"},
    {SDL_SCANCODE_KP_7, 0x47, "Keypad 7"},
    {SDL_SCANCODE_KP_8, 0x48, "Keypad 8"},
    {SDL_SCANCODE_KP_9, 0x49, "Keypad 9"},
    {SDL_SCANCODE_KP_MINUS, 0x4A, "Keypad -"},
    {SDL_SCANCODE_KP_4, 0x4B, "Keypad 4"},
    {SDL_SCANCODE_KP_5, 0x4C, "Keypad 5"},
    {SDL_SCANCODE_KP_6, 0x4D, "Keypad 6"},
    {SDL_SCANCODE_KP_PLUS, 0x4E, "Keypad +"},
    {SDL_SCANCODE_KP_1, 0x4F, "Keypad 1"},
    {SDL_SCANCODE_KP_2, 0x50, "Keypad 2"},
    {SDL_SCANCODE_KP_3, 0x51, "Keypad 3"},
    {SDL_SCANCODE_KP_0, 0x52, "Keypad 0"},
    {SDL_SCANCODE_KP_PERIOD, 0x53, "Keypad ."},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, ""},
    {SDL_SCANCODE_F11, 0x57, "F11"},
    {SDL_SCANCODE_F12, 0x58, "F12"},
    {SDL_SCANCODE_F13, 0x64, "F13"},
    {SDL_SCANCODE_F14, 0x65, "F14"},
    {SDL_SCANCODE_F15, 0x66, "F15"},
    // Keys of Japanese and Brazilian keyboards.
    {SDL_SCANCODE_INTERNATIONAL2, 0x70, ""}, // katakana / hiragana
    {SDL_SCANCODE_INTERNATIONAL1, 0x73, ""}, // ro
    {SDL_SCANCODE_INTERNATIONAL4, 0x79, ""}, // henkan
    {SDL_SCANCODE_INTERNATIONAL5, 0x7B, ""}, // muhenkan
    {SDL_SCANCODE_INTERNATIONAL3, 0x7D, ""}, // yen
    {SDL_SCANCODE_KP_COMMA, 0x7E, "Keypad ,"},
    // 0xE0-prefixed keys.
    {SDL_SCANCODE_AUDIOPREV, 0x90, "AudioPrev"},
    {SDL_SCANCODE_AUDIONEXT, 0x99, "AudioNext"},
    {SDL_SCANCODE_KP_ENTER, 0x9C, "Keypad Enter"},
    {SDL_SCANCODE_RCTRL, 0x9D, "Right Ctrl"},
    {SDL_SCANCODE_MUTE, 0xA0, "Mute"},
    {SDL_SCANCODE_AUDIOMUTE, 0xA0, "AudioMute"},
    {SDL_SCANCODE_CALCULATOR, 0xA1, "Calculator"},
    {SDL_SCANCODE_AUDIOPLAY, 0xA2, "AudioPlay"},
    {SDL_SCANCODE_AUDIOSTOP, 0xA4, "AudioStop"},
    {SDL_SCANCODE_VOLUMEDOWN, 0xAE, "VolumeDown"},
    {SDL_SCANCODE_VOLUMEUP, 0xB0, "VolumeUp"},
    {SDL_SCANCODE_AC_HOME, 0xB2, "AC Home"},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5, "Keypad /"},
    {SDL_SCANCODE_PRINTSCREEN, 0xB7, "PrintScreen"},
    {SDL_SCANCODE_RALT, 0xB8, "Right Alt"},
    {SDL_SCANCODE_PAUSE, 0xC5, "Pause"},
    {SDL_SCANCODE_HOME, 0xC7, "Home"},
    {SDL_SCANCODE_UP, 0xC8, "Up"},
    {SDL_SCANCODE_PAGEUP, 0xC9, "PageUp"},
    {SDL_SCANCODE_LEFT, 0xCB, "Left"},
    {SDL_SCANCODE_RIGHT, 0xCD, "Right"},
    {SDL_SCANCODE_END, 0xCF, "End"},
    {SDL_SCANCODE_DOWN, 0xD0, "Down"},
    {SDL_SCANCODE_PAGEDOWN, 0xD1, "PageDown"},
    {SDL_SCANCODE_INSERT, 0xD2, "Insert"},
    {SDL_SCANCODE_DELETE, 0xD3, "Delete"},
    {SDL_SCANCODE_LGUI, 0xDB, "Left GUI"},
    {SDL_SCANCODE_RGUI, 0xDC, "Right GUI"},
    {SDL_SCANCODE_APPLICATION, 0xDD, "Application"},
    {SDL_SCANCODE_POWER, 0xDE, "Power"},
    {SDL_SCANCODE_SLEEP, 0xDF, "Sleep"},
    {SDL_SCANCODE_AC_SEARCH, 0xE5, "AC Search"},
    {SDL_SCANCODE_AC_BOOKMARKS, 0xE6, "AC Bookmarks"},
    {SDL_SCANCODE_AC_REFRESH, 0xE7, "AC Refresh"},
    {SDL_SCANCODE_AC_STOP, 0xE8, "AC Stop"},
    {SDL_SCANCODE_AC_FORWARD, 0xE9, "AC Forward"},
    {SDL_SCANCODE_AC_BACK, 0xEA, "AC Back"},
    {SDL_SCANCODE_COMPUTER, 0xEB, "Computer"},
    {SDL_SCANCODE_MAIL, 0xEC, "Mail"},
    {SDL_SCANCODE_MEDIASELECT, 0xED, "MediaSelect"},
};

constexpr std::array<uint8_t, SDL_NUM_SCANCODES> makeTable()
{
    // Scancodes missing from keyCodes keep 0, which callers read as "no code". Entries that share
    // a code, such as the Mute and AudioMute pair at 0xA0, both map their scancode to that code.
    std::array<uint8_t, SDL_NUM_SCANCODES> table{};
    for (const Key& key : keyCodes)
        table[key.scancode] = key.code;
    return table;
}

constexpr std::array<uint8_t, SDL_NUM_SCANCODES> table = makeTable();

// By key code: the first entry's name, so a code two places share is named
// after the first.
constexpr std::array<const char*, 256> makeNames()
{
    std::array<const char*, 256> byCode{};
    for (const Key& key : keyCodes) {
        // The first entry wins. For example, 0xA0 is named "Mute" rather than "AudioMute", because
        // the Mute entry comes first.
        if (!byCode[key.code])
            byCode[key.code] = key.name;
    }
    return byCode;
}

// Both arrays are constexpr, so they are built while compiling and nothing runs at startup.
constexpr std::array<const char*, 256> names = makeNames();

} // namespace

uint8_t keyCodeFromScancode(SDL_Scancode scancode)
{
    // The range check guards negative values and anything at or past SDL_NUM_SCANCODES. For
    // example, SDL_SCANCODE_UP gives 0xC8, and a listed-range scancode with no entry, such as
    // SDL_SCANCODE_F16, gives 0.
    return scancode >= 0 && scancode < SDL_NUM_SCANCODES ? table[scancode] : 0;
}

bool keyboardHasKey(uint32_t code)
{
    // Codes of 256 or more are false. Code 0 is false too, since no entry uses it; that keeps the
    // "no code" value from counting as a key.
    return code < names.size() && names[code] != nullptr;
}

const char* keyNameFromCode(uint32_t code)
{
    // For example, 0x56 has a key but an empty name, so it gives null while keyboardHasKey(0x56)
    // is true; 0x1E gives "A".
    return keyboardHasKey(code) && names[code][0] != '\0' ? names[code] : nullptr;
}

} // namespace dinput8
