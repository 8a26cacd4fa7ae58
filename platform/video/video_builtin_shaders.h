#pragma once

#include <cstdint>
#include <span>

// The device's colour-only shader pair, as token streams of shader model 2.0
// that carry our GLSL. Vertex shader: inputs POSITION 0 and COLOR 0; the
// position times the matrix in c0 to c3 (g_mWorldViewProjection, one dot
// product per row), the colour passed on. Pixel shader: the interpolated
// colour.
std::span<const uint32_t> kovMswVideoBuiltinVertexShader();
std::span<const uint32_t> kovMswVideoBuiltinPixelShader();
