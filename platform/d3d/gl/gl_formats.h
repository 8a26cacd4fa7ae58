#pragma once

#include <epoxy/gl.h>

#include "platform/d3d/d3d9_device_types.h"
#include "platform/d3d/d3d9_formats.h"

namespace d3d9 {

// How a Direct3D format lives in OpenGL. Colour formats are stored as RGBA8
// (16-bit texels are widened on upload); the client layout describes the
// layer's bytes for uploads and read-back.
struct GlFormat {
    D3DFORMAT format;
    GLenum storage;      // internal format of textures and renderbuffers
    GLenum clientFormat; // 0 for block-compressed formats
    GLenum clientType;
    bool opaque;         // no alpha channel: alpha reads as 1
};

// The row of a colour or compressed format the back end can sample, or null.
const GlFormat* findGlFormat(D3DFORMAT format);

// Whether textures of the format can be made (compressed ones only with
// S3TC support) and whether they can be rendered to.
bool isGlTextureFormat(D3DFORMAT format, bool s3tc);
bool isGlRenderTargetFormat(D3DFORMAT format);
// Back-buffer and display formats a device can show.
bool isGlDisplayFormat(D3DFORMAT format);

// Storage of a depth-stencil format, or 0 for one the back end cannot make.
GLenum glDepthStorage(D3DFORMAT format);

// A D3DCOLOR (A8R8G8B8) as OpenGL's red, green, blue and alpha, each 0..1.
void unpackColour(D3DCOLOR colour, float out[4]);

}  // namespace d3d9
