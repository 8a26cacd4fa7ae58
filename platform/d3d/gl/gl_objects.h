#pragma once

#include <epoxy/gl.h>

#include <vector>

#include "platform/d3d/gl/gl_formats.h"
#include "platform/d3d/gl/gl_shaders.h"
#include "platform/d3d/gl/gl_vertex_layout.h"
#include "platform/d3d/object9.h"

namespace d3d9 {

// What the OpenGL back end keeps for the objects of the layer. The names are
// deleted by the device (with its context current) before the object goes.

struct GlTextureData : DriverData {
    GLuint name = 0;
    const GlFormat* format = nullptr;
};

// The back buffer, the automatic depth buffer and depth-stencil surfaces.
struct GlRenderbufferData : DriverData {
    GLuint name = 0;
    GLenum storage = 0;
    bool opaque = false;
};

struct GlBufferData : DriverData {
    GLuint name = 0;
    // A D3DLOCK_DISCARD lock is open: its unlock orphans the storage.
    bool discardPending = false;
};

// A vertex shader and its programs, by the number of the pixel-stage variant
// each is linked with (0 until first used).
struct GlProgramData : DriverData {
    GLuint vertexShader = 0;
    std::vector<GLuint> programs;
};

// A pixel shader: its fragment shader, linked with vertex shaders on first
// use.
struct GlPixelShaderData : DriverData {
    GLuint fragmentShader = 0;
};

struct GlDeclarationData : DriverData {
    GlVertexLayout layout;
};

}  // namespace d3d9
