#pragma once

#include <cstdint>

// The renderer's vertex shaders and the constant registers they read, shared
// by the renderer, which loads and feeds them, and by the tool that builds
// the shader container from their GLSL.
//
// Each type has one GLSL source, built once for every blend-weight count
// 0..4 with L3D_WEIGHTS (the count) and L3D_BONE_BASE (the type's base
// register) defined before it. The container member of type t with w
// weights is named "<type name>_b<w>".
//
// With weights, every type reads c0 = (1, fog scale, fog offset, 765.01),
// its own vectors, the transposed view-projection in the four registers
// below the base, the part's matrix (three rows of its transpose) at the base
// and three registers per palette bone after it. A vertex's bone byte b
// names the three registers from base + 3b. Where each value lies is in
// l3d_shader_registers.h.

constexpr std::uint32_t L3D_SHADER_TYPE_COUNT = 10;
constexpr std::uint32_t L3D_SHADER_WEIGHT_COUNT = 5;

enum L3D_SHADER_TYPE : std::uint32_t {
    L3D_SHADER_NORMAL,
    L3D_SHADER_HIGHLIGHT,
    L3D_SHADER_FURLIGHT,
    L3D_SHADER_TEXLIGHT,
    L3D_SHADER_TEXHIGHLIGHT,
    L3D_SHADER_TEXFURLIGHT,
    L3D_SHADER_EDGE,
    L3D_SHADER_LINE,
    L3D_SHADER_LINECOLOR,
    L3D_SHADER_NOLIGHT,
};

inline constexpr const char* l3dShaderTypeNames[L3D_SHADER_TYPE_COUNT] = {
    "normal", "highlight", "furlight", "texlight", "texhighlight",
    "texfurlight", "edge", "line", "linecolor", "nolight",
};

// Registers of one palette bone: three rows of its transposed matrix.
constexpr std::int32_t L3D_SHADER_REGISTERS_PER_WEIGHT = 3;

// Turns a bone byte read as a colour (byte / 255) into 3 x byte and a little,
// so that truncation gives the register offset exactly.
constexpr float L3D_SHADER_BONE_SCALE = 765.01f;

// The highest register at which a bone's three registers still fit in the
// 256 registers of the device.
constexpr std::int32_t L3D_SHADER_LAST_BONE_REGISTER = 253;
