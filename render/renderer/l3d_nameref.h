#pragma once

#include <cstdint>

// A name inside loaded model or effect data: a pointer into the string pool
// of the record that holds it and a length in bytes. The text need not end
// at the length; a null pointer reads as the empty text. Turn one into a
// name with l3dCopyName.
struct L3D_NAMEREF {
    const char* text = nullptr;
    std::uint32_t length = 0;
};
