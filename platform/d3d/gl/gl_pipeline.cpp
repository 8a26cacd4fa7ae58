/*
 * Translates Direct3D render and sampler states into OpenGL calls and keeps a mirror of what the
 * context holds, so that each setter compares the wanted value with the mirror and calls OpenGL
 * only on a difference. initialise must run first on the fresh context: it puts every mirrored
 * value in a known state or marks it unknown, and makes one sampler object per stage, bound to its
 * unit. The forget methods mark mirrored names unknown after an object is deleted or bound
 * elsewhere, and release deletes the samplers.
 */
#include "platform/d3d/gl/gl_pipeline.h"

#include <bit>

#include "platform/d3d/gl/gl_formats.h"

namespace d3d9 {

namespace {

// Marks a mirrored value as unknown, so that the next request sets it.
constexpr GLuint kUnknownName = 0xFFFFFFFF;

// The address mode that wrapMode maps to GL_CLAMP_TO_BORDER, which samples the sampler's border
// colour outside 0..1.
constexpr uint32_t kTextureAddressBorder = 4;
// Upper end of blendEquation's table; higher operations fall back to addition.
constexpr uint32_t kMaxBlendOp = 5;

// Factors from zero to inverse destination colour index the table in their order; 0 or any factor
// past the table gives `otherwise`, which callers set to one for a source factor and zero for a
// destination factor.
GLenum blendFactor(uint32_t blend, GLenum otherwise)
{
    static constexpr GLenum kFactors[] = {GL_ZERO,      GL_ONE,           GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
                                          GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA,
                                          GL_ONE_MINUS_DST_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR};
    return blend >= D3DBLEND_ZERO && blend <= D3DBLEND_INVDESTCOLOR ? kFactors[blend - D3DBLEND_ZERO] : otherwise;
}

// Direct3D's blend operations 1 (add) to 5 (max).
GLenum blendEquation(uint32_t op)
{
    static constexpr GLenum kEquations[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
    // An operation outside the table, 0 included, adds.
    return op >= D3DBLENDOP_ADD && op <= kMaxBlendOp ? kEquations[op - D3DBLENDOP_ADD] : GL_FUNC_ADD;
}

// Direct3D's comparisons 1 (never) to 8 (always) run in OpenGL's order.
GLenum compareFunction(uint32_t func)
{
    // Example: D3DCMP_LESSEQUAL (4) gives GL_NEVER + 3, which is GL_LEQUAL; an out-of-range value
    // passes every fragment.
    return func >= D3DCMP_NEVER && func <= D3DCMP_ALWAYS ? GL_NEVER + (func - D3DCMP_NEVER) : GL_ALWAYS;
}

GLint wrapMode(uint32_t address)
{
    // Any mode not listed, wrap included, repeats.
    switch (address) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case kTextureAddressBorder: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
    }
}

GLint minifyFilter(uint32_t min, uint32_t mip)
{
    // Linear and every filter above it (anisotropic, for example) count as linear; point and none
    // do not filter.
    const bool linear = min >= D3DTEXF_LINEAR;
    // No mip filter samples only the base level, point picks the nearest level, and linear or any
    // other value blends two levels; linear minify with point mip gives GL_LINEAR_MIPMAP_NEAREST.
    if (mip == D3DTEXF_NONE) return linear ? GL_LINEAR : GL_NEAREST;
    if (mip == D3DTEXF_POINT) return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

}  // namespace

void GlPipeline::initialise()
{
    // Triangles keep their Direct3D screen winding after the vertex
    // epilogue turns y over, which makes Direct3D's clockwise OpenGL's
    // counter-clockwise: front faces are the clockwise ones of Direct3D.
    glFrontFace(GL_CCW);
    // Each call below puts the context in the state its mirror records; blend_ and colourMask_ are
    // set to match, and depthTest_, depthFunc_, depthMask_, cull_, cullFace_ and scissor_ already
    // start at these values.
    glDisable(GL_BLEND);
    glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    blend_ = Blend{false, GL_ONE, GL_ZERO, GL_ONE, GL_ZERO, GL_FUNC_ADD, GL_FUNC_ADD};
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    colourMask_ = {true, true, true, true};
    // The stencil write mask has no mirror; only prepareClear sets it again.
    glStencilMask(0xFF);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Unknown position and a depth range of -1, so the first setViewport with a real viewport
    // sends both its rectangle and its depth range; the scissor rectangle is marked the same way.
    viewport_ = D3DVIEWPORT9{kUnknownName, kUnknownName, 0, 0, -1.0f, -1.0f};
    scissorRect_ = RECT{-1, -1, -1, -1};
    // Unknown names make the first bindDrawFramebuffer and useProgram call OpenGL, even for name
    // 0.
    drawFramebuffer_ = kUnknownName;
    program_ = kUnknownName;
    glActiveTexture(GL_TEXTURE0);
    activeUnit_ = 0;
    textures_.fill(kUnknownName);
    // One sampler object per stage, bound once to its unit; setSampler then changes its parameters
    // in place, so the textures' own sampling parameters are not used.
    glGenSamplers(kGlStages, samplerObjects_.data());
    for (GLuint unit = 0; unit < kGlStages; ++unit) {
        glBindSampler(unit, samplerObjects_[unit]);
        // Values outside the ranges applySamplers produces, so the first setSampler of each unit
        // sends its wrap, filter, bias and level parameters.
        samplers_[unit] = Sampler{-1, -1, -1, -1, -1.0f, -1.0f, 1};
    }
}

// Needs the context current; deleting a bound sampler object unbinds it from its unit.
void GlPipeline::release() { glDeleteSamplers(kGlStages, samplerObjects_.data()); }

void GlPipeline::setCapability(GLenum capability, bool& current, bool wanted)
{
    // `current` is the capability's mirror member, updated before the call.
    if (current == wanted) return;
    current = wanted;
    if (wanted) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

void GlPipeline::setColourMask(const std::array<bool, 4>& mask)
{
    if (mask == colourMask_) return;
    colourMask_ = mask;
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
}

void GlPipeline::setDepthMask(bool mask)
{
    if (mask == depthMask_) return;
    depthMask_ = mask;
    glDepthMask(mask ? GL_TRUE : GL_FALSE);
}

void GlPipeline::applyRenderStates(const DeviceState& state, bool opaqueTarget)
{
    const auto& rs = state.renderStates;
    // Without separate alpha blending the alpha factors and equation copy the colour ones.
    Blend wanted{rs[D3DRS_ALPHABLENDENABLE] != 0,
                 blendFactor(rs[D3DRS_SRCBLEND], GL_ONE),
                 blendFactor(rs[D3DRS_DESTBLEND], GL_ZERO),
                 blendFactor(rs[D3DRS_SRCBLEND], GL_ONE),
                 blendFactor(rs[D3DRS_DESTBLEND], GL_ZERO),
                 blendEquation(rs[D3DRS_BLENDOP]),
                 blendEquation(rs[D3DRS_BLENDOP])};
    if (rs[D3DRS_SEPARATEALPHABLENDENABLE]) {
        wanted.sourceAlpha = blendFactor(rs[D3DRS_SRCBLENDALPHA], GL_ONE);
        wanted.destinationAlpha = blendFactor(rs[D3DRS_DESTBLENDALPHA], GL_ZERO);
        wanted.equationAlpha = blendEquation(rs[D3DRS_BLENDOPALPHA]);
    }
    // With blending off the factors keep their sent values, so turning blending off and on again
    // sends only glDisable and glEnable.
    if (!wanted.enabled) {
        wanted = Blend{false, blend_.source, blend_.destination, blend_.sourceAlpha, blend_.destinationAlpha,
                       blend_.equation, blend_.equationAlpha};
    }
    // Only the parts that differ are sent, then the mirror takes the whole of wanted.
    if (!(wanted == blend_)) {
        if (wanted.enabled != blend_.enabled) {
            if (wanted.enabled) {
                glEnable(GL_BLEND);
            } else {
                glDisable(GL_BLEND);
            }
        }
        if (wanted.source != blend_.source || wanted.destination != blend_.destination ||
            wanted.sourceAlpha != blend_.sourceAlpha || wanted.destinationAlpha != blend_.destinationAlpha) {
            glBlendFuncSeparate(wanted.source, wanted.destination, wanted.sourceAlpha, wanted.destinationAlpha);
        }
        if (wanted.equation != blend_.equation || wanted.equationAlpha != blend_.equationAlpha) {
            glBlendEquationSeparate(wanted.equation, wanted.equationAlpha);
        }
        blend_ = wanted;
    }

    // Both D3DZB_TRUE and D3DZB_USEW test depth.
    const bool depthTest = rs[D3DRS_ZENABLE] != D3DZB_FALSE;
    setCapability(GL_DEPTH_TEST, depthTest_, depthTest);
    const GLenum depthFunc = compareFunction(rs[D3DRS_ZFUNC]);
    // The function is sent only while the test is on; while it is off depthFunc_ keeps the last
    // value sent, which the context also keeps.
    if (depthTest && depthFunc != depthFunc_) {
        depthFunc_ = depthFunc;
        glDepthFunc(depthFunc);
    }
    // Depth writes follow ZWRITEENABLE even with the test off; OpenGL updates no depth while the
    // depth test is disabled.
    setDepthMask(rs[D3DRS_ZWRITEENABLE] != 0);

    const uint32_t cull = rs[D3DRS_CULLMODE];
    // D3DCULL_NONE and any unknown mode turn culling off.
    setCapability(GL_CULL_FACE, cull_, cull == D3DCULL_CW || cull == D3DCULL_CCW);
    // Direct3D's clockwise faces are OpenGL's front faces (see initialise), so culling clockwise
    // culls GL_FRONT and culling counter-clockwise culls GL_BACK.
    const GLenum face = cull == D3DCULL_CW ? GL_FRONT : GL_BACK;
    if (cull_ && face != cullFace_) {
        cullFace_ = face;
        glCullFace(face);
    }

    const uint32_t writes = rs[D3DRS_COLORWRITEENABLE];
    // Bits 1, 2, 4 and 8 enable red, green, blue and alpha; 0xF on an opaque target writes red,
    // green and blue only, as 0x7 does on any target.
    setColourMask({(writes & 1) != 0, (writes & 2) != 0, (writes & 4) != 0, (writes & 8) != 0 && !opaqueTarget});
    // Draws never scissor; prepareClear turns the scissor on for clears and blits.
    setCapability(GL_SCISSOR_TEST, scissor_, false);
}

void GlPipeline::applySamplers(const DeviceState& state)
{
    for (GLuint unit = 0; unit < kGlStages; ++unit) {
        const auto& s = state.samplerStates[unit];
        // The LOD bias state holds the bits of a float, and the most detailed mip level becomes
        // the minimum LOD, so level 2 skips levels 0 and 1; magnification is linear for linear or
        // any higher filter.
        const Sampler wanted{wrapMode(s[D3DSAMP_ADDRESSU]),
                             wrapMode(s[D3DSAMP_ADDRESSV]),
                             minifyFilter(s[D3DSAMP_MINFILTER], s[D3DSAMP_MIPFILTER]),
                             s[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST,
                             std::bit_cast<float>(s[D3DSAMP_MIPMAPLODBIAS]),
                             static_cast<float>(s[D3DSAMP_MAXMIPLEVEL]),
                             s[D3DSAMP_BORDERCOLOR]};
        setSampler(unit, wanted);
    }
}

void GlPipeline::setSampler(GLuint unit, const Sampler& wanted)
{
    Sampler& current = samplers_[unit];
    // A unit whose mirror already matches sends nothing.
    if (wanted == current) return;
    const GLuint sampler = samplerObjects_[unit];
    if (wanted.wrapS != current.wrapS) glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wanted.wrapS);
    if (wanted.wrapT != current.wrapT) glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wanted.wrapT);
    if (wanted.minFilter != current.minFilter) glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, wanted.minFilter);
    if (wanted.magFilter != current.magFilter) glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, wanted.magFilter);
    if (wanted.lodBias != current.lodBias) glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, wanted.lodBias);
    if (wanted.minLod != current.minLod) glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, wanted.minLod);
    if (wanted.border != current.border) {
        float colour[4];
        // unpackColour turns the packed 32-bit colour into the four floats OpenGL takes.
        unpackColour(wanted.border, colour);
        glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, colour);
    }
    current = wanted;
}

void GlPipeline::prepareClear()
{
    setColourMask({true, true, true, true});
    setDepthMask(true);
    // The stencil mask has no mirror, so it is sent on every clear.
    glStencilMask(0xFF);
    // The scissor stays on until the next applyRenderStates turns it off.
    setCapability(GL_SCISSOR_TEST, scissor_, true);
}

void GlPipeline::setScissorRect(const RECT& rect)
{
    if (rect.left == scissorRect_.left && rect.top == scissorRect_.top && rect.right == scissorRect_.right &&
        rect.bottom == scissorRect_.bottom) {
        return;
    }
    scissorRect_ = rect;
    // Right and bottom are exclusive: {10, 20, 110, 70} gives glScissor(10, 20, 100, 50).
    glScissor(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void GlPipeline::setViewport(const D3DVIEWPORT9& viewport)
{
    const D3DVIEWPORT9& v = viewport_;
    // The rectangle and the depth range are compared and sent separately; the mirror takes the
    // whole viewport either way.
    if (v.X != viewport.X || v.Y != viewport.Y || v.Width != viewport.Width || v.Height != viewport.Height) {
        glViewport(static_cast<GLint>(viewport.X), static_cast<GLint>(viewport.Y),
                   static_cast<GLsizei>(viewport.Width), static_cast<GLsizei>(viewport.Height));
    }
    if (v.MinZ != viewport.MinZ || v.MaxZ != viewport.MaxZ) glDepthRange(viewport.MinZ, viewport.MaxZ);
    viewport_ = viewport;
}

void GlPipeline::bindDrawFramebuffer(GLuint framebuffer)
{
    if (framebuffer == drawFramebuffer_) return;
    drawFramebuffer_ = framebuffer;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
}

void GlPipeline::useProgram(GLuint program)
{
    if (program == program_) return;
    program_ = program;
    glUseProgram(program);
}

void GlPipeline::bindTexture(GLuint unit, GLuint texture)
{
    // glActiveTexture is sent only when the unit changes, and activeUnit_ stays on the last unit
    // bound, so later binds on that unit skip it.
    if (textures_[unit] == texture) return;
    textures_[unit] = texture;
    if (activeUnit_ != unit) {
        activeUnit_ = unit;
        glActiveTexture(GL_TEXTURE0 + unit);
    }
    // Only the 2D target is bound.
    glBindTexture(GL_TEXTURE_2D, texture);
}

void GlPipeline::forgetTexture(GLuint texture)
{
    // Every unit holding the name becomes unknown, so a later bind is sent even if OpenGL hands
    // the deleted name out again.
    for (GLuint& bound : textures_) {
        if (bound == texture) bound = kUnknownName;
    }
}

// The next useProgram calls OpenGL even for the same name.
void GlPipeline::forgetProgram() { program_ = kUnknownName; }

// The next bindDrawFramebuffer calls OpenGL even for the same name.
void GlPipeline::forgetDrawFramebuffer() { drawFramebuffer_ = kUnknownName; }

}  // namespace d3d9
