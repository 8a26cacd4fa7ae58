/*
 * Completes and checks presentation parameters, builds the OpenGL device with its own streams,
 * uniform buffers and pass-through program, and handles device loss, reset, present and the
 * texture-memory estimate. The constructor makes the context current, sets the swap interval and
 * creates those objects; ready_ reports whether the pass-through program linked.
 * testCooperativeLevel, reset and present share lost_: a full-screen device that no longer owns
 * the screen becomes lost and stays so until a reset succeeds. present copies the back buffer's
 * framebuffer to the window upside down, then swaps. memoryInUse_, kept by the object code, feeds
 * availableTextureMemory.
 */
#include "platform/d3d/gl/gl_device_driver.h"

#include <vector>

#include "platform/d3d/gl/gl_formats.h"
#include "platform/d3d/gl/gl_objects.h"
#include "platform/d3d/gl/gl_report.h"
#include "platform/d3d/surface9.h"

namespace d3d9 {

namespace {

// OpenGL does not tell how much memory is left: the device reports this much
// less what its own objects take.
constexpr uint64_t kTextureMemoryBudget = 512u << 20;

// Streams start at a size that a first frame's user-pointer draws need and
// grow to one that holds several frames.
constexpr size_t kVertexStreamStart = 64u << 10;
constexpr size_t kVertexStreamBytes = 4u << 20;
constexpr size_t kIndexStreamStart = 16u << 10;
constexpr size_t kIndexStreamBytes = 1u << 20;

// Each uniform buffer starts zero-filled, so shaders read zeros until the first upload. It is
// attached to its binding point once; later uploads only bind it to GL_COPY_WRITE_BUFFER.
GLuint makeUniformBuffer(GLuint binding, GLsizeiptr bytes)
{
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_UNIFORM_BUFFER, buffer);
    const std::vector<uint8_t> zeros(static_cast<size_t>(bytes), 0);
    glBufferData(GL_UNIFORM_BUFFER, bytes, zeros.data(), GL_DYNAMIC_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, binding, buffer);
    return buffer;
}

// A back buffer with alpha shows on the display format without it.
D3DFORMAT displayFormatOf(D3DFORMAT backBuffer)
{
    if (backBuffer == D3DFMT_A8R8G8B8) return D3DFMT_X8R8G8B8;
    if (backBuffer == D3DFMT_A1R5G5B5) return D3DFMT_X1R5G5B5;
    return backBuffer;
}

// Width, height and display format must all match one mode; the refresh rate is not compared.
bool hasMode(GlScreen& screen, const D3DPRESENT_PARAMETERS& params)
{
    for (const D3DDISPLAYMODE& mode : screen.modes()) {
        if (mode.Width == params.BackBufferWidth && mode.Height == params.BackBufferHeight &&
            mode.Format == displayFormatOf(params.BackBufferFormat)) {
            return true;
        }
    }
    return false;
}

}  // namespace

HRESULT completeGlParameters(GlScreen& screen, HWND window, D3DPRESENT_PARAMETERS& params)
{
    if (params.Windowed) {
        // The client size is asked for only when a dimension is zero, and a dimension given as
        // non-zero is kept.
        uint32_t width = 0, height = 0;
        if ((params.BackBufferWidth == 0 || params.BackBufferHeight == 0) &&
            !screen.clientSize(window, width, height)) {
            return D3DERR_INVALIDCALL;
        }
        if (params.BackBufferWidth == 0) params.BackBufferWidth = width;
        if (params.BackBufferHeight == 0) params.BackBufferHeight = height;
        if (params.BackBufferFormat == D3DFMT_UNKNOWN) params.BackBufferFormat = screen.desktopMode().Format;
    } else if (!hasMode(screen, params)) {
        return D3DERR_INVALIDCALL;
    }
    if (!isGlDisplayFormat(params.BackBufferFormat)) return D3DERR_INVALIDCALL;
    // The depth format is checked only when an automatic depth-stencil is asked for.
    if (params.EnableAutoDepthStencil && glDepthStorage(params.AutoDepthStencilFormat) == 0) {
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

GlDeviceDriver::GlDeviceDriver(std::shared_ptr<GlScreen> screen, HWND window, std::unique_ptr<GlContext> context,
                               const GlAdapterInfo& adapter, const D3DPRESENT_PARAMETERS& params)
    : screen_(std::move(screen)),
      window_(window),
      context_(std::move(context)),
      adapter_(adapter),
      windowed_(params.Windowed != 0)
{
    // Every group starts as never applied, so the first draw applies all of them.
    applied_.fill(~uint64_t{0});
    context_->makeCurrent();
    // D3DPRESENT_INTERVAL_IMMEDIATE turns vertical sync off; any other interval gives a swap
    // interval of 1.
    context_->setSwapInterval(params.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    createOwnObjects();
}

void GlDeviceDriver::createOwnObjects()
{
    // With clip control, clip-space depth runs from 0 to 1 as in Direct3D. Without it, vertex
    // shaders are built with vertexShaderSource's second argument set to true.
    if (adapter_.clipControl) glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    pipeline_.initialise();
    // Vertices without colours are white, as in Direct3D.
    glVertexAttrib4f(kAttribDiffuse, 1.0f, 1.0f, 1.0f, 1.0f);
    // These are the current attribute values, which a layout without a colour array reads.
    glVertexAttrib4f(kAttribSpecular, 1.0f, 1.0f, 1.0f, 1.0f);
    vertexStream_.create(kVertexStreamStart, kVertexStreamBytes);
    indexStream_.create(kIndexStreamStart, kIndexStreamBytes);
    constantsBuffer_ = makeUniformBuffer(kVertexConstantsBinding, sizeof uploadedConstants_);
    pixelStageBuffer_ = makeUniformBuffer(kPixelStageBinding, sizeof uploadedPixelStage_);
    viewportBuffer_ = makeUniformBuffer(kViewportFixBinding, 4 * sizeof(float));

    std::string log;
    // Our own program for an untextured draw is linked at once: the device
    // is not ready without it.
    const uint32_t plain = buildVertexShader(passThroughVertexBody(), passThrough_, log)
                               ? pixelVariants_.variant(PixelStageKey{}, log)
                               : GlPixelVariants::kNone;
    // ready_ needs the pass-through vertex shader, the variant for the default key and the program
    // that links them; a failure at any step leaves it false.
    ready_ = plain != GlPixelVariants::kNone && programFor(passThrough_, plain) != 0;
    if (!ready_) reportGlBuildFailure("GlDeviceDriver::createOwnObjects", "own shaders failed", log);
}

GlDeviceDriver::~GlDeviceDriver()
{
    // The context is made current first so that every delete below reaches this device's objects.
    context_->makeCurrent();
    framebuffers_.release();
    vertexStream_.release();
    indexStream_.release();
    const GLuint buffers[] = {constantsBuffer_, pixelStageBuffer_, viewportBuffer_};
    glDeleteBuffers(3, buffers);
    deletePrograms(passThrough_);
    // deletePrograms has already removed the pass-through's pairs, so the programs left here
    // belong to other shaders.
    for (const auto& pair : pairedPrograms_) glDeleteProgram(pair.second);
    pixelVariants_.release();
    vertexArrays_.release();
    pipeline_.release();
}

HRESULT GlDeviceDriver::testCooperativeLevel()
{
    // Only a full-screen device can be lost, and only while it does not own the screen.
    if (!windowed_ && !screen_->ownsScreen(window_)) {
        lost_ = true;
        return D3DERR_DEVICELOST;
    }
    // Once lost, the device reports DEVICENOTRESET after it regains the screen, until reset clears
    // lost_.
    return lost_ ? D3DERR_DEVICENOTRESET : D3D_OK;
}

HRESULT GlDeviceDriver::reset(D3DPRESENT_PARAMETERS& params)
{
    if (!params.Windowed && !screen_->ownsScreen(window_)) return D3DERR_DEVICELOST;
    HRESULT hr = completeGlParameters(*screen_, window_, params);
    if (FAILED(hr)) return hr;
    // The mode is set only after the parameters are completed and checked. Any failure up to here
    // leaves lost_ as it was.
    hr = screen_->setMode(window_, params);
    if (FAILED(hr)) return hr;
    context_->makeCurrent();
    context_->setSwapInterval(params.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    windowed_ = params.Windowed != 0;
    lost_ = false;
    return D3D_OK;
}

HRESULT GlDeviceDriver::present()
{
    if (lost_ || (!windowed_ && !screen_->ownsScreen(window_))) return D3DERR_DEVICELOST;
    context_->makeCurrent();
    // Without a window or a back buffer there is nothing to copy, so the frame is only swapped.
    if (!context_->hasWindow() || !backBuffer_) {
        context_->swap();
        return D3D_OK;
    }
    bool opaque = false;
    const GLuint source = framebuffers_.find(colourAttachment(*backBuffer_, opaque), GlAttachment{});
    if (source == 0) return D3DERR_DRIVERINTERNALERROR;
    uint32_t width = 0, height = 0;
    context_->drawableSize(width, height);
    const GLint sourceWidth = static_cast<GLint>(backBuffer_->width());
    const GLint sourceHeight = static_cast<GLint>(backBuffer_->height());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    pipeline_.bindDrawFramebuffer(0);
    pipeline_.prepareClear();
    // glBlitFramebuffer honours the scissor test, so the scissor is set to cover the whole
    // drawable.
    pipeline_.setScissorRect(RECT{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)});
    // The next draw applies the render states again, and applyTargets rebinds its framebuffer
    // because the window's framebuffer is bound now.
    renderStatesDisturbed_ = true;
    // Row 0 of the back buffer is the top row; the window's is the bottom.
    const bool sameSize = sourceWidth == static_cast<GLint>(width) && sourceHeight == static_cast<GLint>(height);
    glBlitFramebuffer(0, 0, sourceWidth, sourceHeight, 0, static_cast<GLint>(height), static_cast<GLint>(width), 0,
                      GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    context_->swap();
    return D3D_OK;
}

uint32_t GlDeviceDriver::availableTextureMemory()
{
    // Memory in use beyond the budget gives 0: with 100 MiB in use it reports 412 MiB, and with
    // 600 MiB it reports 0.
    return static_cast<uint32_t>(memoryInUse_ < kTextureMemoryBudget ? kTextureMemoryBudget - memoryInUse_ : 0);
}

}  // namespace d3d9
