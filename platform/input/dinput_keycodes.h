#pragma once

#include <SDL_scancode.h>

#include <cstdint>

namespace dinput8 {

// The DirectInput key code of a key: its scan code set 1 make code, with
// bit 7 set for the keys whose make code is prefixed by 0xE0 (Pause, which
// has no such code, is 0xC5 as DirectInput numbers it). 0 for a key that has
// no code.
uint8_t keyCodeFromScancode(SDL_Scancode scancode);

// Whether some key has this code.
bool keyboardHasKey(uint32_t code);
// The key's name as SDL gives it for the key's place; null for a code no key
// has and for the few keys SDL leaves unnamed.
const char* keyNameFromCode(uint32_t code);

} // namespace dinput8
