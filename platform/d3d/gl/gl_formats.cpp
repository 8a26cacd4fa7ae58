/*
 * Maps Direct3D formats onto OpenGL through a fixed table of colour and compressed rows and a few
 * predicates. findGlFormat scans the table in order, and isGlTextureFormat builds on it. The
 * render-target, display and depth checks are separate lists, so adding a table row does not by
 * itself make a format a render target, display or depth format.
 */
#include "platform/d3d/gl/gl_formats.h"

#include <array>

namespace d3d9 {

namespace {

// The client format and type describe the source bytes; for example, A8R8G8B8 is read as BGRA
// unsigned bytes. Compressed rows leave both 0, which isGlTextureFormat uses to demand S3TC.
constexpr std::array kFormats{
    GlFormat{D3DFMT_A8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, false},
    GlFormat{D3DFMT_X8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, true},
    GlFormat{D3DFMT_A8B8G8R8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, false},
    GlFormat{D3DFMT_X8B8G8R8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, true},
    GlFormat{D3DFMT_R5G6B5, GL_RGBA8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, true},
    GlFormat{D3DFMT_X1R5G5B5, GL_RGBA8, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, true},
    GlFormat{D3DFMT_A1R5G5B5, GL_RGBA8, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false},
    GlFormat{D3DFMT_A4R4G4B4, GL_RGBA8, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false},
    GlFormat{D3DFMT_DXT1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, false},
    GlFormat{D3DFMT_DXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, false},
    GlFormat{D3DFMT_DXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, false},
};

}  // namespace

const GlFormat* findGlFormat(D3DFORMAT format)
{
    for (const GlFormat& row : kFormats) {
        if (row.format == format) return &row;
    }
    return nullptr;
}

bool isGlTextureFormat(D3DFORMAT format, bool s3tc)
{
    const GlFormat* row = findGlFormat(format);
    // Uncompressed rows always pass; compressed rows pass only when S3TC is present.
    return row && (row->clientFormat != 0 || s3tc);
}

bool isGlRenderTargetFormat(D3DFORMAT format)
{
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8B8G8R8 ||
           format == D3DFMT_X8B8G8R8;
}

bool isGlDisplayFormat(D3DFORMAT format)
{
    return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_R5G6B5 ||
           format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5;
}

GLenum glDepthStorage(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_D16: return GL_DEPTH_COMPONENT16;
    case D3DFMT_D24X8: return GL_DEPTH_COMPONENT24;
    case D3DFMT_D32: return GL_DEPTH_COMPONENT32;
    case D3DFMT_D24S8:
    case D3DFMT_D24X4S4:
    // All three stencil formats share 24-bit depth with 8-bit stencil, so D15S1 and D24X4S4 get
    // more bits than they name.
    case D3DFMT_D15S1: return GL_DEPTH24_STENCIL8;
    default: return 0;
    }
}

void unpackColour(D3DCOLOR colour, float out[4])
{
    // Takes each byte of the ARGB word and scales it by 255: 0x80FF0000 gives red 1, green 0, blue
    // 0 and alpha 128/255.
    out[0] = static_cast<float>(colour >> 16 & 0xFF) / 255.0f;
    out[1] = static_cast<float>(colour >> 8 & 0xFF) / 255.0f;
    out[2] = static_cast<float>(colour & 0xFF) / 255.0f;
    out[3] = static_cast<float>(colour >> 24) / 255.0f;
}

}  // namespace d3d9
