/*
 * Caches draw framebuffers by their colour and depth attachments. find returns a cached name or
 * builds and checks a new one, restoring the caller's draw binding. forget deletes the
 * framebuffers that use a given texture or renderbuffer, and release deletes them all; both issue
 * GL calls, so a context must be current.
 */
#include "platform/d3d/gl/gl_framebuffers.h"

#include <algorithm>

namespace d3d9 {

namespace {

void attach(GLenum point, const GlAttachment& attachment)
{
    if (attachment.texture) {
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, point, GL_TEXTURE_2D, attachment.name, attachment.level);
    } else {
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, point, GL_RENDERBUFFER, attachment.name);
    }
}

}  // namespace

GLuint GlFramebuffers::find(const GlAttachment& colour, const GlAttachment& depth)
{
    // Linear search over every cached pair.
    for (const Entry& entry : entries_) {
        if (entry.colour == colour && entry.depth == depth) return entry.framebuffer;
    }
    // The current draw binding is saved and restored, so building a framebuffer leaves the
    // caller's binding unchanged.
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    attach(GL_COLOR_ATTACHMENT0, colour);
    // A depth name of 0 means no depth attachment; a stencil-bearing one goes to the combined
    // point.
    if (depth.name != 0) attach(depth.stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, depth);
    const bool complete = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // An incomplete framebuffer is deleted but still cached as 0, so later calls with the same
    // pair return 0 without rebuilding.
    if (!complete) {
        glDeleteFramebuffers(1, &framebuffer);
        framebuffer = 0;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previous));
    entries_.push_back(Entry{colour, depth, framebuffer});
    return framebuffer;
}

void GlFramebuffers::forget(GLuint name, bool texture)
{
    const auto uses = [&](const Entry& entry) {
        return (entry.colour.name == name && entry.colour.texture == texture) ||
               (entry.depth.name == name && entry.depth.texture == texture);
    };
    for (const Entry& entry : entries_) {
        // Matches on the name and on texture versus renderbuffer, since OpenGL texture and
        // renderbuffer names can coincide.
        if (uses(entry) && entry.framebuffer != 0) glDeleteFramebuffers(1, &entry.framebuffer);
    }
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), uses), entries_.end());
}

void GlFramebuffers::release()
{
    for (const Entry& entry : entries_) {
        if (entry.framebuffer != 0) glDeleteFramebuffers(1, &entry.framebuffer);
    }
    entries_.clear();
}

}  // namespace d3d9
