// OpenGL device: making, locking, writing back, reading back and destroying its textures, buffers and shaders.
#include <algorithm>
#include <vector>

#include "platform/d3d/buffer9.h"
#include "platform/d3d/gl/gl_device_driver.h"
#include "platform/d3d/gl/gl_objects.h"
#include "platform/d3d/gl/gl_report.h"
#include "platform/d3d/shader9.h"
#include "platform/d3d/texture9.h"

namespace d3d9 {

namespace {

// Drains OpenGL's error flags; true when any was set (an allocation failed).
bool glFailed()
{
    // glFailed is called before each allocation to clear stale flags, so the check that follows
    // sees only that allocation's errors.
    bool failed = false;
    while (glGetError() != GL_NO_ERROR) failed = true;
    return failed;
}

// Returns the driver data as the type that createObject stored for that kind of object; the cast
// checks nothing.
template <class T>
T* dataOf(const Object& object)
{
    return static_cast<T*>(object.driverData());
}

}  // namespace

// Linking waits for the first draw (programFor): a shader container holds
// many variants, and every linked program costs the driver far more memory
// than the few a scene draws with.
bool GlDeviceDriver::buildVertexShader(const std::string& body, GlProgramData& data, std::string& log)
{
    // The second argument is true when the adapter lacks clip control.
    data.vertexShader = compileGlShader(GL_VERTEX_SHADER, vertexShaderSource(body, !adapter_.clipControl), log);
    return data.vertexShader != 0;
}

GLuint GlDeviceDriver::programFor(GlProgramData& data, uint32_t variant)
{
    // programs is indexed by variant and grows with zero entries; a zero entry means not yet
    // linked.
    if (variant >= data.programs.size()) data.programs.resize(variant + 1, 0);
    GLuint& program = data.programs[variant];
    if (program != 0) return program;
    std::string log;
    program = linkGlProgram(data.vertexShader, pixelVariants_.shader(variant), log);
    pipeline_.forgetProgram();
    // A failed link stores 0, so the next call for this variant links again.
    if (program == 0) reportGlBuildFailure("GlDeviceDriver::programFor", "program failed", log);
    return program;
}

GLuint GlDeviceDriver::pairedProgram(GLuint vertexShader, GLuint fragmentShader, std::string& log)
{
    // operator[] inserts a zero entry for a new pair. A failed link erases it again, so the map
    // holds only linked programs, which the destructor deletes.
    GLuint& program = pairedPrograms_[{vertexShader, fragmentShader}];
    if (program == 0) {
        program = linkGlProgram(vertexShader, fragmentShader, log);
        pipeline_.forgetProgram();
    }
    if (program == 0) pairedPrograms_.erase({vertexShader, fragmentShader});
    return program;
}

void GlDeviceDriver::deletePairedPrograms(GLuint shader)
{
    // Erasing returns the next iterator, so the loop advances by hand only when it keeps an entry.
    for (auto pair = pairedPrograms_.begin(); pair != pairedPrograms_.end();) {
        if (pair->first.first == shader || pair->first.second == shader) {
            glDeleteProgram(pair->second);
            pair = pairedPrograms_.erase(pair);
        } else {
            ++pair;
        }
    }
    pipeline_.forgetProgram();
}

void GlDeviceDriver::deletePrograms(GlProgramData& data)
{
    // Paired programs go first, while data.vertexShader still names the shader they are keyed by.
    if (data.vertexShader != 0) deletePairedPrograms(data.vertexShader);
    for (GLuint program : data.programs) {
        if (program != 0) glDeleteProgram(program);
    }
    data.programs.clear();
    if (data.vertexShader != 0) glDeleteShader(data.vertexShader);
    // The name is zeroed so that compiledVertexShader would compile the shader again.
    data.vertexShader = 0;
}

HRESULT GlDeviceDriver::createObject(DeviceChild& object)
{
    context_->makeCurrent();
    switch (object.kind()) {
    case ObjectKind::Texture: return createTexture(object);
    case ObjectKind::Surface: return createSurface(object);
    case ObjectKind::VertexBuffer:
    case ObjectKind::IndexBuffer: return createBuffer(object);
    case ObjectKind::VertexShader: return createVertexShader(object);
    case ObjectKind::PixelShader: return createPixelShader(object);
    case ObjectKind::VertexDeclaration: {
        // A declaration has no OpenGL object; it holds only its converted layout.
        auto data = std::make_unique<GlDeclarationData>();
        data->layout = glLayoutOfDeclaration(static_cast<IDirect3DVertexDeclaration9&>(object).elements());
        object.setDriverData(std::move(data));
        return D3D_OK;
    }
    }
    // Any other kind gets no driver data and fails.
    return D3DERR_INVALIDCALL;
}

HRESULT GlDeviceDriver::createTexture(DeviceChild& object)
{
    auto& texture = static_cast<IDirect3DTexture9&>(object);
    const GlFormat* format = findGlFormat(texture.format());
    if (!isGlTextureFormat(texture.format(), adapter_.s3tc)) return D3DERR_INVALIDCALL;
    if ((texture.usage() & D3DUSAGE_RENDERTARGET) && !isGlRenderTargetFormat(texture.format())) {
        return D3DERR_INVALIDCALL;
    }
    glFailed();
    auto data = std::make_unique<GlTextureData>();
    data->format = format;
    glGenTextures(1, &data->name);
    // The texture is bound through the pipeline at stage 0 so the pipeline's record of bound
    // textures stays right; applyPixelStage rebinds stage 0 at the next draw.
    pipeline_.bindTexture(0, data->name);
    // The chain's extent is set before its levels are made: a driver that
    // learns it only afterwards may keep the first level's storage apart and
    // then make the whole chain beside it (the software driver does), nearly
    // twice the texels for as long as the texture lives.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(texture.levelCount() - 1));
    uint64_t bytes = 0;
    // Compressed levels start as zero blocks, as the layer's memory does; the
    // zeros are the driver's alone, so that the layer makes its own copy only
    // when a level is locked.
    std::vector<uint8_t> zeros;
    for (uint32_t level = 0; level < texture.levelCount(); ++level) {
        IDirect3DSurface9& surface = *texture.level(level);
        const GLsizei width = static_cast<GLsizei>(surface.width());
        const GLsizei height = static_cast<GLsizei>(surface.height());
        if (format->clientFormat == 0) {
            const SurfaceLayout& layout = surface.layout();
            // The zero buffer only grows, so it is sized by the largest level seen so far.
            if (zeros.size() < layout.bytes) zeros.assign(layout.bytes, 0);
            glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), format->storage, width, height, 0,
                                   static_cast<GLsizei>(layout.bytes), zeros.data());
            bytes += layout.bytes;
        } else {
            // Uncompressed levels get storage with no data.
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(format->storage), width, height,
                         0, format->clientFormat, format->clientType, nullptr);
            // Uncompressed levels count 4 bytes per texel whatever the format, so a 256 by 256
            // level counts 262144 bytes. destroyObject subtracts the same amounts level by level.
            bytes += uint64_t{surface.width()} * surface.height() * 4;
        }
    }
    // An opaque format samples its alpha as 1.
    if (format->opaque) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    if (glFailed()) {
        // The pipeline recorded this name at stage 0, so it must forget the name before it is
        // freed.
        pipeline_.forgetTexture(data->name);
        glDeleteTextures(1, &data->name);
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    memoryInUse_ += bytes;
    object.setDriverData(std::move(data));
    return D3D_OK;
}

HRESULT GlDeviceDriver::createSurface(DeviceChild& object)
{
    auto& surface = static_cast<IDirect3DSurface9&>(object);
    const bool backBuffer = surface.role() == IDirect3DSurface9::Role::BackBuffer;
    GLenum storage = 0;
    bool opaque = false;
    if (backBuffer) {
        const GlFormat* format = findGlFormat(surface.format());
        if (!format || !isGlDisplayFormat(surface.format())) return D3DERR_INVALIDCALL;
        // The back buffer's storage is RGBA8 for every display format. Its opacity is kept so that
        // clears write alpha 1 and the render states receive the flag.
        storage = GL_RGBA8;
        opaque = format->opaque;
    } else if (surface.usage() & D3DUSAGE_DEPTHSTENCIL) {
        storage = glDepthStorage(surface.format());
        if (storage == 0) return D3DERR_INVALIDCALL;
    } else {
        // Plain surfaces live in the layer's memory only.
        return D3D_OK;
    }
    glFailed();
    auto data = std::make_unique<GlRenderbufferData>();
    data->storage = storage;
    data->opaque = opaque;
    glGenRenderbuffers(1, &data->name);
    glBindRenderbuffer(GL_RENDERBUFFER, data->name);
    glRenderbufferStorage(GL_RENDERBUFFER, storage, static_cast<GLsizei>(surface.width()),
                          static_cast<GLsizei>(surface.height()));
    if (glFailed()) {
        glDeleteRenderbuffers(1, &data->name);
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    // Every renderbuffer counts 4 bytes per pixel, depth included; destroyObject subtracts the
    // same amount.
    memoryInUse_ += uint64_t{surface.width()} * surface.height() * 4;
    // present copies from this surface.
    if (backBuffer) backBuffer_ = &surface;
    object.setDriverData(std::move(data));
    return D3D_OK;
}

HRESULT GlDeviceDriver::createBuffer(DeviceChild& object)
{
    auto& buffer = static_cast<Buffer&>(object);
    glFailed();
    auto data = std::make_unique<GlBufferData>();
    glGenBuffers(1, &data->name);
    glBindBuffer(GL_COPY_WRITE_BUFFER, data->name);
    // The buffer starts with the layer's current contents; dynamic usage changes only the hint.
    glBufferData(GL_COPY_WRITE_BUFFER, buffer.length(), buffer.data(),
                 buffer.usage() & D3DUSAGE_DYNAMIC ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    if (glFailed()) {
        glDeleteBuffers(1, &data->name);
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    memoryInUse_ += buffer.length();
    object.setDriverData(std::move(data));
    return D3D_OK;
}

// The shader is compiled here only to learn that it compiles: a compiled
// shader holds the compiler's tree of it, and most shaders of a container
// are never drawn with. The first program made with it compiles it again.
HRESULT GlDeviceDriver::createVertexShader(DeviceChild& object)
{
    const std::string body = glslSource(static_cast<Shader&>(object).tokens());
    // An empty translation means the tokens could not be turned into GLSL.
    if (body.empty()) return D3DERR_INVALIDCALL;
    std::string log;
    auto data = std::make_unique<GlProgramData>();
    if (!buildVertexShader(body, *data, log)) {
        reportGlBuildFailure("GlDeviceDriver::createVertexShader", "vertex shader " + object.label() + " refused", log);
        return D3DERR_INVALIDCALL;
    }
    // Only the compiled shader is dropped. The data stays with vertexShader 0, which
    // compiledVertexShader reads as not yet compiled.
    glDeleteShader(data->vertexShader);
    data->vertexShader = 0;
    object.setDriverData(std::move(data));
    return D3D_OK;
}

GlProgramData* GlDeviceDriver::compiledVertexShader(const IDirect3DVertexShader9* shader)
{
    if (!shader) return &passThrough_;
    GlProgramData& data = *dataOf<GlProgramData>(*shader);
    if (data.vertexShader != 0) return &data;
    std::string log;
    // A shader that fails stays at 0, so every later draw with it compiles it again, reports again
    // and fails.
    if (buildVertexShader(glslSource(shader->tokens()), data, log)) return &data;
    reportGlBuildFailure("GlDeviceDriver::compiledVertexShader", "vertex shader " + shader->label() + " failed", log);
    return nullptr;
}

HRESULT GlDeviceDriver::createPixelShader(DeviceChild& object)
{
    const std::string body = glslSource(static_cast<Shader&>(object).tokens());
    if (body.empty()) return D3DERR_INVALIDCALL;
    std::string log;
    auto data = std::make_unique<GlPixelShaderData>();
    data->fragmentShader = compileGlShader(GL_FRAGMENT_SHADER, pixelShaderSource(body), log);
    // Linked with the pass-through vertex shader, to learn that it links.
    if (data->fragmentShader != 0 && pairedProgram(passThrough_.vertexShader, data->fragmentShader, log) == 0) {
        glDeleteShader(data->fragmentShader);
        data->fragmentShader = 0;
    }
    // log holds the compile or link messages, whichever step failed.
    if (data->fragmentShader == 0) {
        reportGlBuildFailure("GlDeviceDriver::createPixelShader", "pixel shader " + object.label() + " refused", log);
        return D3DERR_INVALIDCALL;
    }
    object.setDriverData(std::move(data));
    return D3D_OK;
}

void GlDeviceDriver::destroyObject(DeviceChild& object)
{
    // Objects without driver data need nothing here; these include plain surfaces and objects
    // whose creation failed.
    if (!object.driverData()) return;
    context_->makeCurrent();
    switch (object.kind()) {
    case ObjectKind::Texture: {
        auto& texture = static_cast<IDirect3DTexture9&>(object);
        const GLuint name = dataOf<GlTextureData>(object)->name;
        // Stage caches are cleared so that applyPixelStage does not bind the deleted name.
        for (GLuint& bound : stageTextures_) {
            if (bound == name) bound = 0;
        }
        pipeline_.forgetTexture(name);
        framebuffers_.forget(name, true);
        pipeline_.forgetDrawFramebuffer();
        // The framebuffers that used the texture are gone, so the next applyTargets must look its
        // framebuffer up again.
        invalidate(StateGroup::Targets);
        glDeleteTextures(1, &name);
        for (uint32_t level = 0; level < texture.levelCount(); ++level) {
            const IDirect3DSurface9& surface = *texture.level(level);
            // The amounts are subtracted as createTexture added them: layout bytes for compressed
            // levels, 4 bytes per texel otherwise.
            const bool compressed = surface.formatInfo().compressed;
            memoryInUse_ -= compressed ? surface.layout().bytes : uint64_t{surface.width()} * surface.height() * 4;
        }
        break;
    }
    case ObjectKind::Surface: {
        auto& surface = static_cast<IDirect3DSurface9&>(object);
        const GLuint name = dataOf<GlRenderbufferData>(object)->name;
        framebuffers_.forget(name, false);
        pipeline_.forgetDrawFramebuffer();
        invalidate(StateGroup::Targets);
        glDeleteRenderbuffers(1, &name);
        memoryInUse_ -= uint64_t{surface.width()} * surface.height() * 4;
        // With the back buffer gone, present only swaps.
        if (backBuffer_ == &surface) backBuffer_ = nullptr;
        break;
    }
    case ObjectKind::VertexBuffer:
    case ObjectKind::IndexBuffer: {
        const GLuint name = dataOf<GlBufferData>(object)->name;
        vertexArrays_.forgetBuffer(name);
        glDeleteBuffers(1, &name);
        memoryInUse_ -= static_cast<Buffer&>(object).length();
        break;
    }
    case ObjectKind::VertexShader:
        deletePrograms(*dataOf<GlProgramData>(object));
        pipeline_.forgetProgram();
        break;
    case ObjectKind::VertexDeclaration:
        // Only declaration layouts are forgotten here; FVF layouts stay in fvfLayouts_.
        vertexArrays_.forgetLayout(dataOf<GlDeclarationData>(object)->layout);
        break;
    case ObjectKind::PixelShader: {
        const GLuint fragmentShader = dataOf<GlPixelShaderData>(object)->fragmentShader;
        // Its programs are deleted before the shader they were linked with.
        deletePairedPrograms(fragmentShader);
        glDeleteShader(fragmentShader);
        break;
    }
    }
    object.setDriverData(nullptr);
}

HRESULT GlDeviceDriver::lock(IDirect3DResource9& resource, uint32_t, uint32_t flags)
{
    // Only a discard lock on a buffer needs work, and that work waits for the unlock; every other
    // lock returns at once.
    if ((resource.resourceType() == D3DRTYPE_VERTEXBUFFER || resource.resourceType() == D3DRTYPE_INDEXBUFFER) &&
        (flags & D3DLOCK_DISCARD)) {
        dataOf<GlBufferData>(resource)->discardPending = true;
    }
    return D3D_OK;
}

void GlDeviceDriver::unlockSurface(IDirect3DResource9& resource, uint32_t level, const RECT& written)
{
    // Only textures get an upload; unlocking any other resource does nothing here.
    if (resource.resourceType() != D3DRTYPE_TEXTURE) return;
    context_->makeCurrent();
    const GlTextureData& data = *dataOf<GlTextureData>(resource);
    IDirect3DSurface9& surface = *static_cast<IDirect3DTexture9&>(resource).level(level);
    const SurfaceLayout& layout = surface.layout();
    const uint8_t* bits = surface.bits();
    pipeline_.bindTexture(0, data.name);
    if (data.format->clientFormat == 0) {
        // Whole rows of blocks, across the full width.
        const uint32_t firstRow = static_cast<uint32_t>(written.top) / 4;
        // Rows go up in 4-pixel blocks. Written rows 5 to 10 give block rows 1 to 3 and texel rows
        // 4 to 12, and the upload takes 2 rows of pitch bytes starting at block row 1.
        const uint32_t endRow = (static_cast<uint32_t>(written.bottom) + 3) / 4;
        const uint32_t top = firstRow * 4;
        // The last block row is cut to the level's height, so a 10-row level ends at 10.
        const uint32_t bottom = std::min(endRow * 4, surface.height());
        glCompressedTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, static_cast<GLint>(top),
                                  static_cast<GLsizei>(surface.width()), static_cast<GLsizei>(bottom - top),
                                  data.format->storage, static_cast<GLsizei>((endRow - firstRow) * layout.pitch),
                                  bits + size_t{firstRow} * layout.pitch);
        return;
    }
    const uint32_t pixelBytes = surface.formatInfo().blockBytes;
    // The row length is the pitch in pixels, so the rectangle is read out of the layer's full
    // rows; a 1024-byte pitch with 4-byte pixels gives 256.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(layout.pitch / pixelBytes));
    // The source starts at the rectangle's corner: with that pitch, top 2 and left 8 start 2 ×
    // 1024 + 8 × 4 = 2080 bytes in.
    glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), written.left, written.top, written.right - written.left,
                    written.bottom - written.top, data.format->clientFormat, data.format->clientType,
                    bits + size_t(written.top) * layout.pitch + size_t(written.left) * pixelBytes);
    // The row length is reset so that later uploads read tightly packed rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void GlDeviceDriver::readTextureLevel(IDirect3DResource9& texture, uint32_t level, uint8_t* out)
{
    context_->makeCurrent();
    const GlTextureData& data = *dataOf<GlTextureData>(texture);
    const IDirect3DSurface9& surface = *static_cast<IDirect3DTexture9&>(texture).level(level);
    pipeline_.bindTexture(0, data.name);
    if (data.format->clientFormat == 0) {
        // Rows of blocks lie packed, as the layer lays them out.
        glGetCompressedTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), out);
        return;
    }
    const uint32_t pixelBytes = surface.formatInfo().blockBytes;
    // The pitch in pixels lays the rows out with the layer's own padding.
    glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(surface.layout().pitch / pixelBytes));
    glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), data.format->clientFormat, data.format->clientType, out);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
}

void GlDeviceDriver::unlockBuffer(IDirect3DResource9& resource, uint32_t offset, uint32_t size)
{
    context_->makeCurrent();
    auto& buffer = static_cast<Buffer&>(resource);
    GlBufferData& data = *dataOf<GlBufferData>(resource);
    glBindBuffer(GL_COPY_WRITE_BUFFER, data.name);
    if (data.discardPending) {
        // Fresh storage for the whole buffer: draws still reading the old
        // contents keep them.
        data.discardPending = false;
        // offset and size are ignored on this path: the whole buffer is specified again from the
        // layer's copy.
        glBufferData(GL_COPY_WRITE_BUFFER, buffer.length(), buffer.data(), GL_DYNAMIC_DRAW);
        return;
    }
    // Otherwise only the written range is copied from the layer's memory.
    glBufferSubData(GL_COPY_WRITE_BUFFER, offset, size, buffer.data() + offset);
}

}  // namespace d3d9
