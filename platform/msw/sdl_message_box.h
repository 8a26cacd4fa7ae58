#pragma once

#include <cstdint>

// The message box of runs with a display: SDL's own, over the owner's SDL
// window, with an OK button or Yes and No buttons as the style asks.
int32_t kovMswSdlMessageBox(void* owner, const char16_t* caption, const char16_t* body, uint32_t style);
