// OpenGL device: the states a draw applies, clears, draws, validation and copies of render targets.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/d3d/buffer9.h"
#include "platform/d3d/gl/gl_device_driver.h"
#include "platform/d3d/gl/gl_objects.h"
#include "platform/d3d/gl/gl_report.h"
#include "platform/d3d/shader9.h"
#include "platform/d3d/texture9.h"

namespace d3d9 {

namespace {

// The caller must name the type that createObject stored for that kind of object; the static cast
// checks nothing.
template <class T>
T* dataOf(const Object& object)
{
    return static_cast<T*>(object.driverData());
}

// D3DPT_TRIANGLELIST, and any value not listed here, falls to GL_TRIANGLES.
GLenum primitiveMode(D3DPRIMITIVETYPE type)
{
    switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

// While an element buffer is bound, the pointer argument of glDrawElementsBaseVertex is read as a
// byte offset into that buffer, so the offset is passed as a pointer value.
const void* indexOffsetOf(size_t offset) { return reinterpret_cast<const void*>(offset); }

}  // namespace

// A group counts as changed whenever its change count differs from the one recorded when it was
// last applied. The constructor and invalidate store ~0 there, so the next check after either of
// them reports a change.
bool GlDeviceDriver::changed(const DeviceState& state, StateGroup group) const
{
    return state.changeCount(group) != applied_[static_cast<size_t>(group)];
}

// A surface that is a level of a texture attaches the container's texture at that level; any other
// surface attaches its own renderbuffer. `opaque` receives whether the target lacks alpha.
GlAttachment GlDeviceDriver::colourAttachment(IDirect3DSurface9& surface, bool& opaque) const
{
    if (surface.role() == IDirect3DSurface9::Role::TextureLevel) {
        const GlTextureData& data = *dataOf<GlTextureData>(*surface.container());
        opaque = data.format->opaque;
        return GlAttachment{data.name, true, static_cast<GLint>(surface.level()), false};
    }
    const GlRenderbufferData& data = *dataOf<GlRenderbufferData>(surface);
    opaque = data.opaque;
    return GlAttachment{data.name, false, 0, false};
}

bool GlDeviceDriver::applyTargets(const DeviceState& state)
{
    // The framebuffer is looked up only when the bound targets changed; otherwise the cached
    // framebuffer_ is reused.
    if (changed(state, StateGroup::Targets)) {
        framebuffer_ = 0;
        if (state.renderTarget) {
            // Without a depth-stencil surface the depth attachment stays empty. Its last field is
            // set only for GL_DEPTH24_STENCIL8 storage.
            GlAttachment depth{};
            if (state.depthStencil) {
                const GlRenderbufferData& data = *dataOf<GlRenderbufferData>(*state.depthStencil);
                depth = GlAttachment{data.name, false, 0, data.storage == GL_DEPTH24_STENCIL8};
            }
            framebuffer_ = framebuffers_.find(colourAttachment(*state.renderTarget, opaqueTarget_), depth);
        }
        applied_[static_cast<size_t>(StateGroup::Targets)] = state.changeCount(StateGroup::Targets);
        // Render states are applied with opaqueTarget_, which the new colour target may have
        // changed, so the next applyStates must apply them again.
        renderStatesDisturbed_ = true;
    }
    // With no render target, or a framebuffer that could not be made, framebuffer_ stays 0 and
    // every clear and draw fails until the targets change.
    if (framebuffer_ == 0) return false;
    // The framebuffer is bound on every call, changed or not, because present binds the window's
    // framebuffer 0 through the same pipeline.
    pipeline_.bindDrawFramebuffer(framebuffer_);
    return true;
}

void GlDeviceDriver::applyViewport(const DeviceState& state)
{
    if (!changed(state, StateGroup::Viewport)) return;
    const D3DVIEWPORT9& viewport = state.viewport;
    pipeline_.setViewport(viewport);
    // Shaders read the reciprocals of the viewport's width and height from the viewport uniform
    // buffer. For a 640 by 480 viewport they are 1/640 and 1/480, and the last two floats stay
    // zero.
    const float fix[4] = {1.0f / static_cast<float>(viewport.Width), 1.0f / static_cast<float>(viewport.Height),
                          0.0f, 0.0f};
    glBindBuffer(GL_COPY_WRITE_BUFFER, viewportBuffer_);
    glBufferSubData(GL_COPY_WRITE_BUFFER, 0, sizeof fix, fix);
    applied_[static_cast<size_t>(StateGroup::Viewport)] = state.changeCount(StateGroup::Viewport);
}

void GlDeviceDriver::applyPixelStage(const DeviceState& state)
{
    const bool textures = changed(state, StateGroup::Textures);
    if (textures) {
        // Each stage's texture name is cached so that the loop at the end can rebind the textures
        // even when nothing changed.
        for (unsigned stage = 0; stage < kGlStages; ++stage) {
            const auto* texture = static_cast<const IDirect3DTexture9*>(state.textures[stage]);
            stageTextures_[stage] = texture ? dataOf<GlTextureData>(*texture)->name : 0;
        }
    }
    const bool renderStates = changed(state, StateGroup::RenderStates);
    // The key depends on textures, render states and stage states, so it is rebuilt when any of
    // the three changed.
    if (textures || renderStates || changed(state, StateGroup::StageStates)) {
        // Which stages hold a texture is part of the key, so the same operations with and without
        // a texture get different variants.
        std::array<bool, kGlStages> bound{};
        for (unsigned stage = 0; stage < kGlStages; ++stage) bound[stage] = stageTextures_[stage] != 0;
        const PixelStageKey key = pixelStageKey(state, bound);
        // reportedOperations_ holds the operations already logged, and it persists from one call
        // to the next.
        reportLackedOperations(state, key.stageCount, reportedOperations_);
        // A failed lookup leaves kNone, so the next call that sees a change tries again, even
        // under the same key.
        if (pixelVariant_ == GlPixelVariants::kNone || !(key == pixelStageKey_)) {
            std::string log;
            pixelVariant_ = pixelVariants_.variant(key, log);
            pixelStageKey_ = key;
            if (pixelVariant_ == GlPixelVariants::kNone) {
                reportGlBuildFailure("GlDeviceDriver::applyPixelStage", "pixel stage failed", log);
            }
        }
    }
    // The block is uploaded only when render states changed and its contents differ from the last
    // upload.
    if (renderStates) {
        const PixelStageBlock block = makePixelStageBlock(state);
        if (!(block == uploadedPixelStage_)) {
            uploadedPixelStage_ = block;
            glBindBuffer(GL_COPY_WRITE_BUFFER, pixelStageBuffer_);
            glBufferSubData(GL_COPY_WRITE_BUFFER, 0, sizeof block, &block);
        }
    }
    // Textures are rebound on every call because texture creation, unlocks and readbacks bind
    // their own textures to stage 0. A stage with no texture keeps whatever was bound there.
    for (GLuint stage = 0; stage < kGlStages; ++stage) {
        if (stageTextures_[stage] != 0) pipeline_.bindTexture(stage, stageTextures_[stage]);
    }
}

bool GlDeviceDriver::applyProgram(const DeviceState& state)
{
    // When no vertex shader is bound, this returns the pass-through data.
    GlProgramData* compiled = compiledVertexShader(state.vertexShader);
    if (!compiled) return false;
    GlProgramData& data = *compiled;
    GLuint program = 0;
    // A bound pixel shader replaces the fixed-function variant: its fragment shader is linked with
    // the vertex shader instead.
    if (state.pixelShader) {
        std::string log;
        program = pairedProgram(data.vertexShader, dataOf<GlPixelShaderData>(*state.pixelShader)->fragmentShader, log);
        if (program == 0) reportGlBuildFailure("GlDeviceDriver::applyProgram", "program failed", log);
    } else if (pixelVariant_ != GlPixelVariants::kNone) {
        program = programFor(data, pixelVariant_);
    }
    // Without a program, applyStates returns false and the draw fails with
    // D3DERR_DRIVERINTERNALERROR.
    if (program == 0) return false;
    pipeline_.useProgram(program);
    return true;
}

// Links the program of the states, then draws one triangle with
// rasterisation off through them: a software OpenGL builds its own code for
// a program at the first draw under each set of fixed-function states,
// sampler states, target formats and vertex layout, and that draw has it
// built now, with no pixel written.
HRESULT GlDeviceDriver::validate(const DeviceState& state)
{
    context_->makeCurrent();
    // Targets are applied before the states because the render states use the opacity of the
    // colour target that applyTargets records.
    const bool targets = applyTargets(state);
    if (!applyStates(state)) return D3DERR_DRIVERINTERNALERROR;
    const GlVertexLayout* layout = vertexLayout(state);
    // Without a target or a vertex layout there is nothing to draw. The states were still applied,
    // and the call still succeeds.
    if (!targets || !layout) return D3D_OK;
    // The set is noted so that a later draw under the same set is not counted in unpreparedDraws.
    drawStateSets_.note(state, pixelVariant_, framebuffer_, layout);
    // The stride reaches 16 bytes past the highest attribute offset, so every attribute reads
    // inside one zero vertex. A layout whose last attribute sits at offset 24 gives a stride of
    // 40.
    uint32_t stride = 4;
    for (const GlAttribute& attribute : layout->attributes) stride = std::max(stride, attribute.offset + 16);
    const std::vector<uint8_t> zeros(size_t{stride} * 3);
    // Three zero vertices go into the vertex stream. The division below needs the returned offset
    // to be a multiple of stride.
    const size_t offset = vertexStream_.write(zeros.data(), zeros.size(), stride);
    GlStreamBindings streams{};
    // Every stream slot points at the same zero vertices, so a layout that reads several streams
    // is still fed.
    streams.fill(GlStreamBinding{vertexStream_.name(), 0, stride});
    vertexArrays_.bind(*layout, streams, 0);
    // With rasterisation discarded, the triangle runs only the vertex stage and writes no pixel.
    glEnable(GL_RASTERIZER_DISCARD);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(offset / stride), 3);
    glDisable(GL_RASTERIZER_DISCARD);
    return D3D_OK;
}

// The streams would reach their working size by doubling at their first
// wraps, each time in the middle of a frame that then waits for the driver to
// fill the new storage.
void GlDeviceDriver::prepareStreams()
{
    context_->makeCurrent();
    vertexStream_.growToWorkingSize();
    indexStream_.growToWorkingSize();
}

void GlDeviceDriver::applyConstants(const DeviceState& state)
{
    if (!changed(state, StateGroup::VertexConstants)) return;
    // Only the registers written since the last draw can differ from ours.
    const auto& wanted = state.vertexShaderConstants;
    // The range from constantsFirst to constantsEnd is trimmed at both ends to the registers that
    // differ. For 4 to 10 with registers 4, 5 and 9 unchanged, registers 6 to 8 are copied and
    // uploaded at byte 96, 48 bytes long.
    size_t first = state.constantsFirst;
    size_t end = state.constantsEnd;
    while (first < end && wanted[first] == uploadedConstants_[first]) ++first;
    if (first >= end) return;
    while (wanted[end - 1] == uploadedConstants_[end - 1]) --end;
    // The mirror is updated before the upload, so the next comparison is made against what the
    // buffer holds.
    std::copy(wanted.begin() + static_cast<ptrdiff_t>(first), wanted.begin() + static_cast<ptrdiff_t>(end),
              uploadedConstants_.begin() + static_cast<ptrdiff_t>(first));
    glBindBuffer(GL_COPY_WRITE_BUFFER, constantsBuffer_);
    glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(first * sizeof wanted[0]),
                    static_cast<GLsizeiptr>((end - first) * sizeof wanted[0]), wanted[first].data());
}

bool GlDeviceDriver::applyStates(const DeviceState& state)
{
    applyViewport(state);
    // applyTargets, clear and present set renderStatesDisturbed_. That forces a reapply even when
    // the render states' change count did not move.
    if (renderStatesDisturbed_ || changed(state, StateGroup::RenderStates)) {
        pipeline_.applyRenderStates(state, opaqueTarget_);
        renderStatesDisturbed_ = false;
    }
    if (changed(state, StateGroup::SamplerStates)) pipeline_.applySamplers(state);
    // The pixel stage runs before the program because applyProgram picks its variant through
    // pixelVariant_.
    applyPixelStage(state);
    const bool programReady = applyProgram(state);
    applyConstants(state);
    // Change counts are recorded only after every step above has tested them; applyPixelStage
    // tests render states again after they were applied. The counts are recorded even when no
    // program could be made.
    for (StateGroup group : {StateGroup::RenderStates, StateGroup::SamplerStates, StateGroup::StageStates,
                             StateGroup::Textures, StateGroup::Shaders, StateGroup::VertexConstants}) {
        applied_[static_cast<size_t>(group)] = state.changeCount(group);
    }
    return programReady;
}

const GlVertexLayout* GlDeviceDriver::vertexLayout(const DeviceState& state)
{
    // A vertex declaration takes precedence over the FVF code.
    if (state.vertexDeclaration) return &dataOf<GlDeclarationData>(*state.vertexDeclaration)->layout;
    auto found = fvfLayouts_.find(state.fvf);
    if (found == fvfLayouts_.end()) {
        GlVertexLayout layout;
        // An FVF with no layout is not cached, so every draw with it converts it again and fails.
        if (!glLayoutOfFvf(state.fvf, layout)) return nullptr;
        found = fvfLayouts_.emplace(state.fvf, std::move(layout)).first;
    }
    return &found->second;
}

HRESULT GlDeviceDriver::clear(const DeviceState& state, std::span<const RECT> rects, uint32_t flags, D3DCOLOR color,
                              float z, uint32_t stencil)
{
    context_->makeCurrent();
    if (!applyTargets(state)) return D3DERR_INVALIDCALL;
    pipeline_.prepareClear();
    // prepareClear changes pipeline state, so the next draw applies the render states again.
    renderStatesDisturbed_ = true;
    float rgba[4];
    unpackColour(color, rgba);
    // Targets without alpha keep it at 1: draws never write it.
    if (opaqueTarget_) rgba[3] = 1.0f;
    const bool depth = (flags & D3DCLEAR_ZBUFFER) != 0;
    const bool stencilToo = (flags & D3DCLEAR_STENCIL) != 0;
    // The stencil value is cut to its low 8 bits.
    const GLint stencilValue = static_cast<GLint>(stencil & 0xFF);
    // Each rectangle is cleared through the scissor; an empty span clears nothing.
    for (const RECT& rect : rects) {
        pipeline_.setScissorRect(rect);
        if (flags & D3DCLEAR_TARGET) glClearBufferfv(GL_COLOR, 0, rgba);
        // Depth and stencil together go through the one combined call.
        if (depth && stencilToo) {
            glClearBufferfi(GL_DEPTH_STENCIL, 0, z, stencilValue);
        } else if (depth) {
            glClearBufferfv(GL_DEPTH, 0, &z);
        } else if (stencilToo) {
            glClearBufferiv(GL_STENCIL, 0, &stencilValue);
        }
    }
    return D3D_OK;
}

HRESULT GlDeviceDriver::draw(const DeviceState& state, const DrawCall& call)
{
    context_->makeCurrent();
    if (!applyTargets(state)) return D3DERR_INVALIDCALL;
    const GlVertexLayout* layout = vertexLayout(state);
    if (!layout) return D3DERR_INVALIDCALL;
    if (!applyStates(state)) return D3DERR_DRIVERINTERNALERROR;
    // note returns true for a set of states that no earlier draw or validation had.
    if (drawStateSets_.note(state, pixelVariant_, framebuffer_, layout)) ++unpreparedDraws_;

    GlStreamBindings streams{};
    GLuint elementBuffer = 0;
    GLenum indexType = GL_UNSIGNED_SHORT;
    size_t indexOffset = 0;
    GLint baseVertex = call.baseVertex;
    // User-pointer vertices and indices are copied into the driver's streams; otherwise the bound
    // buffers are read in place.
    if (call.userVertices) {
        const uint32_t stride = call.userStride;
        // Only vertexCount vertices are copied, starting at minIndex.
        const auto* vertices = static_cast<const uint8_t*>(call.userVertices) + size_t{call.minIndex} * stride;
        const size_t vertexOffset = vertexStream_.write(vertices, size_t{call.vertexCount} * stride, stride);
        streams[0] = GlStreamBinding{vertexStream_.name(), 0, stride};
        // baseVertex moves the indices onto the copy. With minIndex 10, stride 32 and the copy at
        // byte 3200, baseVertex is 100 - 10 = 90, so index 12 reads stream vertex 102, the third
        // vertex copied.
        baseVertex = static_cast<GLint>(vertexOffset / stride) - static_cast<GLint>(call.minIndex);
        const size_t indexSize = call.userIndexFormat == D3DFMT_INDEX32 ? 4 : 2;
        indexType = indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
        indexOffset = indexStream_.writeOrReuse(call.userIndices, size_t{call.indexCount} * indexSize, 4);
        elementBuffer = indexStream_.name();
    } else {
        for (uint32_t s = 0; s < kMaxStreams; ++s) {
            const StreamSource& source = state.streams[s];
            if (source.buffer) {
                streams[s] = GlStreamBinding{dataOf<GlBufferData>(*source.buffer)->name, source.offset, source.stride};
            }
        }
        // This path needs an index buffer to be bound; it is dereferenced without a check.
        const IDirect3DIndexBuffer9& indices = *state.indices;
        indexType = indices.format() == D3DFMT_INDEX32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
        // startIndex counts indices, so it is scaled to bytes.
        indexOffset = size_t{call.startIndex} * indices.indexSize();
        elementBuffer = dataOf<GlBufferData>(indices)->name;
    }
    vertexArrays_.bind(*layout, streams, elementBuffer);
    glDrawElementsBaseVertex(primitiveMode(call.primitiveType), static_cast<GLsizei>(call.indexCount), indexType,
                             indexOffsetOf(indexOffset), baseVertex);
    return D3D_OK;
}

HRESULT GlDeviceDriver::copyRenderTarget(IDirect3DSurface9& source, IDirect3DSurface9& destination)
{
    context_->makeCurrent();
    const GlFormat* format = findGlFormat(destination.format());
    // Formats with no client format (the compressed ones) cannot be read back this way.
    if (!format || format->clientFormat == 0) return D3DERR_INVALIDCALL;
    bool opaque = false;
    const GLuint framebuffer = framebuffers_.find(colourAttachment(source, opaque), GlAttachment{});
    if (framebuffer == 0) return D3DERR_DRIVERINTERNALERROR;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // The pack row length is in pixels: a destination pitch of 1024 bytes with 4-byte pixels gives
    // 256.
    glPixelStorei(GL_PACK_ROW_LENGTH,
                  static_cast<GLint>(destination.layout().pitch / destination.formatInfo().blockBytes));
    // Row 0 of every target is its top row, as in the layer's memory.
    glReadPixels(0, 0, static_cast<GLsizei>(source.width()), static_cast<GLsizei>(source.height()),
                 format->clientFormat, format->clientType, destination.bits());
    // The row length is reset so that later readbacks pack their rows tightly again.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    return D3D_OK;
}

}  // namespace d3d9
