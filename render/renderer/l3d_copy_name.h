#pragma once

#include "render/renderer/l3d_nameref.h"

#include <cstddef>

// Size of the name buffers of the 3D engine, terminator included.
constexpr std::size_t L3D_NAME_SIZE = 264;

// Copies a name of loaded data into a buffer of L3D_NAME_SIZE bytes: at most
// the reference's length and never more than 263 bytes, stopping at a NUL,
// always terminated. Then drops double quotes and resolves backslash escapes
// in place; double-byte characters stay whole and a line end ends the name.
void l3dCopyName(char* dst, const L3D_NAMEREF& src);
