#pragma once

#include <epoxy/gl.h>

#include "platform/d3d/gl/gl_formats.h"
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

struct GlProgramData : DriverData {
    GLuint program = 0;
};

struct GlDeclarationData : DriverData {
    GlVertexLayout layout;
};

}  // namespace d3d9
