#pragma once

#include <epoxy/gl.h>

// The OpenGL peers' drawing target while it lives: a framebuffer of an RGBA8
// colour and a depth-stencil renderbuffer, bound, with the viewport over it.
// Needs a current context.
class GlPeerTarget {
public:
    GlPeerTarget(GLsizei width, GLsizei height)
    {
        glGenRenderbuffers(2, renderbuffers_);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers_[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffers_[1]);
        glViewport(0, 0, width, height);
    }
    ~GlPeerTarget()
    {
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteRenderbuffers(2, renderbuffers_);
    }
    GlPeerTarget(const GlPeerTarget&) = delete;
    GlPeerTarget& operator=(const GlPeerTarget&) = delete;

private:
    GLuint renderbuffers_[2] = {};
    GLuint framebuffer_ = 0;
};
