#pragma once

#include <cstdint>

namespace d3d9 {

// Largest width or height of any surface or texture of the layer.
constexpr uint32_t kMaxDimension = 16384;
// Largest vertex or index buffer, in bytes; larger requests fail with
// D3DERR_OUTOFVIDEOMEMORY instead of allocating.
constexpr uint32_t kMaxBufferBytes = 256u << 20;

}  // namespace d3d9
