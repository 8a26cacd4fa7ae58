#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <span>
#include <vector>

#include "platform/d3d/d3d9_device_types.h"

namespace d3d9 {

// Attribute locations of the vertex inputs, by meaning; vertex shaders read
// them under the names the shader prologue declares (gl_shaders.h).
enum GlAttributeLocation : GLuint {
    kAttribPosition = 0,
    kAttribBlendWeight = 1,
    kAttribBlendIndices = 2,
    kAttribNormal = 3,
    kAttribDiffuse = 4,
    kAttribSpecular = 5,
    kAttribTexCoord0 = 6,
    kAttribCount = 10,
};
constexpr uint32_t kGlTexCoordSets = kAttribCount - kAttribTexCoord0;

// One vertex attribute as OpenGL reads it from a vertex stream. Colours
// (D3DCOLOR) are read with GL_BGRA order and normalised, so a shader sees
// them exactly as a Direct3D 9 shader does: .x red, .y green, .z blue,
// .w alpha, from the bytes blue, green, red, alpha.
struct GlAttribute {
    GLuint location;
    uint32_t stream;
    uint32_t offset;
    GLint size;
    GLenum type;
    GLboolean normalized;
};

struct GlVertexLayout {
    std::vector<GlAttribute> attributes;
};

// The layout of a flexible vertex format; false for formats the back end
// cannot draw (no position, or pre-transformed positions).
bool glLayoutOfFvf(uint32_t fvf, GlVertexLayout& layout);

// The layout of a vertex declaration; elements of meanings that no location
// carries are left out.
GlVertexLayout glLayoutOfDeclaration(std::span<const D3DVERTEXELEMENT9> elements);

}  // namespace d3d9
