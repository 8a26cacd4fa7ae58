#pragma once

#include "render/shaders/l3d_shader_registers.h"

#include <cstdint>
#include <string>

namespace tools {

// The GLSL of the renderer's shaders: the part every type shares and one
// source per type, in the order of l3dShaderTypeNames.
struct RendererShaderSources {
    std::string common;
    std::string types[L3D_SHADER_TYPE_COUNT];
};

// Reads "common.glsl" and "<type name>.glsl" of a directory.
bool ReadRendererShaderSources(const std::string& directory, RendererShaderSources& sources, std::string& error);

// "<type name>_b<weights>".
std::string RendererShaderMemberName(std::uint32_t type, std::uint32_t weights);

// The register layout of a type drawn with `weights` blend weights as GLSL
// defines, one line each (see l3d_shader_registers.h).
std::string RendererShaderRegisterDefines(std::uint32_t type, std::uint32_t weights);

// The text of one type built for a weight count: the defines of the layout,
// the shared part, then the type's source. A line
// #include "l3d_shader_registers" of the shared part becomes the type's
// register defines.
std::string RendererShaderGlsl(const RendererShaderSources& sources, std::uint32_t type, std::uint32_t weights);

// A member of the container: the vs_1_1 token stream carrying that text,
// scrambled by the pack field codec. False when the text does not fit one
// comment block.
bool RendererShaderMember(const RendererShaderSources& sources, std::uint32_t type, std::uint32_t weights,
                          std::string& member, std::string& error);

// The "DMF " container "sys/renderer.csa": every type for every weight
// count 0..4, in type order.
bool BuildRendererShaderContainer(const RendererShaderSources& sources, std::string& container, std::string& error);

} // namespace tools
