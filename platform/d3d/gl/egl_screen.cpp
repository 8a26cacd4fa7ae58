#include "platform/d3d/gl/egl_screen.h"

#include <dlfcn.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <mutex>

namespace d3d9 {

namespace {

// The surfaceless display of the process, initialised once and kept: EGL
// displays are shared process-wide, so terminating one would end the
// contexts of every other screen.
EGLDisplay surfacelessDisplay()
{
    static const EGLDisplay display = [] {
        // libepoxy ends the process when it cannot load libEGL, so look first.
        void* library = dlopen("libEGL.so.1", RTLD_LAZY | RTLD_LOCAL);
        if (!library) return EGL_NO_DISPLAY;
        if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) return EGL_NO_DISPLAY;
        EGLDisplay made = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (made == EGL_NO_DISPLAY) return EGL_NO_DISPLAY;
        EGLint major = 0, minor = 0;
        if (!eglInitialize(made, &major, &minor)) return EGL_NO_DISPLAY;
        return made;
    }();
    return display;
}

class EglContext : public GlContext {
public:
    EglContext(EGLDisplay display, EGLContext context) : display_(display), context_(context) {}

    ~EglContext() override
    {
        if (lastFrame_) {
            makeCurrent();
            glDeleteSync(lastFrame_);
        }
        if (eglGetCurrentContext() == context_) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (currentOnThread() == this) currentOnThread() = nullptr;
        eglDestroyContext(display_, context_);
    }

    void makeCurrent() override
    {
        if (currentOnThread() == this) return;
        if (eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) currentOnThread() = this;
    }

    // Current on this thread afterwards, or false.
    bool bind()
    {
        makeCurrent();
        return eglGetCurrentContext() == context_;
    }

    // Current on no thread afterwards, so that any thread may bind it.
    void unbind()
    {
        if (eglGetCurrentContext() == context_) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (currentOnThread() == this) currentOnThread() = nullptr;
    }

    bool hasWindow() const override { return false; }

    void drawableSize(uint32_t& width, uint32_t& height) override
    {
        width = 0;
        height = 0;
    }

    // No display paces these frames, so a swap waits for the frame before
    // it, as a swap chain does: left unbounded, a software rasteriser queues
    // frame after frame and holds the memory of each.
    void swap() override
    {
        if (lastFrame_) {
            glClientWaitSync(lastFrame_, GL_SYNC_FLUSH_COMMANDS_BIT, kFrameWaitNs);
            glDeleteSync(lastFrame_);
        }
        lastFrame_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glFlush();
    }
    void setSwapInterval(int) override {}

private:
    static constexpr GLuint64 kFrameWaitNs = 1'000'000'000;

    EGLDisplay display_;
    EGLContext context_;
    GLsync lastFrame_ = nullptr;
};

// The process's one unused context of the surfaceless display, bound to no
// thread: the probe's, then any a screen takes back, until a screen hands it
// out again. A software driver starts threads and fills memory for every
// context it makes, so start-up keeps one context instead of making three.
class SpareContext {
public:
    void put(std::unique_ptr<EglContext> context)
    {
        context->unbind();
        std::lock_guard hold(mutex_);
        if (!context_) context_ = std::move(context);
    }

    std::unique_ptr<EglContext> take()
    {
        std::lock_guard hold(mutex_);
        return std::move(context_);
    }

private:
    std::mutex mutex_;
    std::unique_ptr<EglContext> context_;
};

SpareContext& spareContext()
{
    static SpareContext spare;
    return spare;
}

std::unique_ptr<EglContext> makeSurfacelessContext(EGLDisplay display)
{
    if (display == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_API)) return nullptr;
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 3,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    const EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) return nullptr;
    auto made = std::make_unique<EglContext>(display, context);
    if (!made->bind()) return nullptr;
    return made;
}

std::string probeHeadlessGl()
{
    if (!dlopen("libEGL.so.1", RTLD_LAZY | RTLD_LOCAL)) return "libEGL.so.1 cannot be loaded";
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
        return "EGL lacks EGL_MESA_platform_surfaceless";
    }
    const EGLDisplay display = surfacelessDisplay();
    if (display == EGL_NO_DISPLAY) return "the EGL surfaceless display cannot be initialised";
    if (!epoxy_has_egl_extension(display, "EGL_KHR_surfaceless_context") ||
        !epoxy_has_egl_extension(display, "EGL_KHR_no_config_context")) {
        return "EGL lacks surfaceless or config-less contexts";
    }
    std::unique_ptr<EglContext> context = makeSurfacelessContext(display);
    if (!context) return "EGL cannot make an OpenGL 3.3 core context";
    if (epoxy_gl_version() < 33) return "the OpenGL context is older than 3.3";
    spareContext().put(std::move(context));
    return {};
}

}  // namespace

const std::string& headlessGlUnavailableReason()
{
    static const std::string reason = probeHeadlessGl();
    return reason;
}

HeadlessScreen::HeadlessScreen(HeadlessScreenSettings settings) : settings_(std::move(settings))
{
    if (headlessGlUnavailableReason().empty()) display_ = surfacelessDisplay();
}

HeadlessScreen::~HeadlessScreen() = default;

bool HeadlessScreen::clientSize(HWND window, uint32_t& width, uint32_t& height)
{
    if (!window) return false;
    if (settings_.windowSize) return settings_.windowSize(window, width, height);
    width = settings_.clientWidth;
    height = settings_.clientHeight;
    return true;
}

void HeadlessScreen::setClientSize(uint32_t width, uint32_t height)
{
    settings_.clientWidth = width;
    settings_.clientHeight = height;
}

std::unique_ptr<GlContext> HeadlessScreen::createContext(HWND)
{
    if (!display_) return nullptr;
    if (std::unique_ptr<EglContext> spare = spareContext().take(); spare && spare->bind()) return spare;
    return makeSurfacelessContext(static_cast<EGLDisplay>(display_));
}

void HeadlessScreen::recycleContext(std::unique_ptr<GlContext> context)
{
    if (auto* surfaceless = dynamic_cast<EglContext*>(context.get())) {
        context.release();
        spareContext().put(std::unique_ptr<EglContext>(surfaceless));
    }
}

HRESULT HeadlessScreen::setMode(HWND window, const D3DPRESENT_PARAMETERS&)
{
    return window ? D3D_OK : D3DERR_INVALIDCALL;
}

}  // namespace d3d9
