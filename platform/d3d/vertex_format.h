#pragma once

#include <cstdint>

namespace d3d9 {

// Bytes of one vertex of a flexible vertex format; 0 when the format has no
// position of a known kind.
uint32_t fvfVertexSize(uint32_t fvf);

// Bytes of one vertex-declaration element type; 0 for a type the layer does
// not take.
uint32_t declarationTypeSize(uint8_t type);

}  // namespace d3d9
