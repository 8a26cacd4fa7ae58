#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace d3d9 {

// A colour or depth attachment: a renderbuffer, or a level of a texture.
struct GlAttachment {
    GLuint name = 0;
    bool texture = false;
    GLint level = 0;
    // Depth storage with a stencil part (depth attachments only).
    bool stencil = false;

    friend bool operator==(const GlAttachment&, const GlAttachment&) = default;
};

// The framebuffer objects of a device, one per pair of attachments in use.
class GlFramebuffers {
public:
    // The framebuffer for a colour target and an optional depth buffer
    // (name 0), made on first use; 0 when OpenGL finds it incomplete. The
    // draw framebuffer binding is left as it was.
    GLuint find(const GlAttachment& colour, const GlAttachment& depth);
    // Deletes every framebuffer that uses the object (OpenGL unbinds a bound
    // one).
    void forget(GLuint name, bool texture);
    void release();

private:
    struct Entry {
        GlAttachment colour;
        GlAttachment depth;
        GLuint framebuffer;
    };
    std::vector<Entry> entries_;
};

}  // namespace d3d9
