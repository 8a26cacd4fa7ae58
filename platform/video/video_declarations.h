#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d/d3d9_device_types.h"

// The elements of vertex declaration 0 to 4 of the video device, end marker
// included. Nine streams: 0 position and normal, 1 a second position and
// normal, 2 skinning (absent in declaration 0; bone indices in 1; one, two or
// three blend weights before them in 2, 3 and 4), 3 and 4 colours, 5 to 8
// texture coordinates.
std::vector<D3DVERTEXELEMENT9> kovMswVideoDeclarationElements(uint32_t declaration);
