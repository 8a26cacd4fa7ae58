#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>

#include "platform/d3d/device_state.h"
#include "platform/d3d/gl/gl_shaders.h"

namespace d3d9 {

// The OpenGL state a device's context holds, mirrored so that a draw sends
// only what differs. Every change of the context's fixed-function state,
// bindings and sampler parameters goes through it.
class GlPipeline {
public:
    // Sets the whole state on a fresh context, once; makes the samplers.
    void initialise();
    void release();

    // Blending, depth test and write, culling and colour writes from the
    // render states. Opaque targets (formats without alpha) keep their alpha
    // at 1, so that their alpha is never written.
    void applyRenderStates(const DeviceState& state, bool opaqueTarget);
    // Address modes, filters, LOD bias and most detailed level of the
    // samplers of the emulated stages.
    void applySamplers(const DeviceState& state);
    // What a clear or a blit needs: every channel, depth and stencil
    // writable (Direct3D's clears ignore the write masks) and the scissor on,
    // at setScissorRect.
    void prepareClear();
    void setScissorRect(const RECT& rect);

    void setViewport(const D3DVIEWPORT9& viewport);
    void bindDrawFramebuffer(GLuint framebuffer);
    void useProgram(GLuint program);
    void bindTexture(GLuint unit, GLuint texture);

    // An object is gone (or was bound behind the mirror's back): forget it.
    void forgetTexture(GLuint texture);
    void forgetProgram();
    void forgetDrawFramebuffer();

private:
    struct Blend {
        bool enabled;
        GLenum source, destination, sourceAlpha, destinationAlpha, equation, equationAlpha;
        friend bool operator==(const Blend&, const Blend&) = default;
    };
    struct Sampler {
        GLint wrapS, wrapT, minFilter, magFilter;
        float lodBias, minLod;
        uint32_t border;
        friend bool operator==(const Sampler&, const Sampler&) = default;
    };

    void setCapability(GLenum capability, bool& current, bool wanted);
    void setColourMask(const std::array<bool, 4>& mask);
    void setDepthMask(bool mask);
    void setSampler(GLuint unit, const Sampler& wanted);

    Blend blend_{};
    bool depthTest_ = false;
    GLenum depthFunc_ = GL_LESS;
    bool depthMask_ = true;
    bool cull_ = false;
    GLenum cullFace_ = GL_BACK;
    bool scissor_ = false;
    std::array<bool, 4> colourMask_{};
    RECT scissorRect_{};
    D3DVIEWPORT9 viewport_{};
    GLuint drawFramebuffer_ = 0;
    GLuint program_ = 0;
    GLuint activeUnit_ = 0;
    std::array<GLuint, kGlStages> textures_{};
    std::array<GLuint, kGlStages> samplerObjects_{};
    std::array<Sampler, kGlStages> samplers_{};
};

}  // namespace d3d9
