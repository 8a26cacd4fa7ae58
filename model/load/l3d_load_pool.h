#pragma once

#include <cstdint>

// The string pool that a list's name references resolve against while it is
// read: the loaded text and the byte count the file stored for it (which may
// run past the text's first NUL).
struct L3DLoadPool {
    const char* text = "";
    std::uint32_t size = 0;
};
