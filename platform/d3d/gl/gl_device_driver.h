#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "platform/d3d/driver.h"
#include "platform/d3d/gl/gl_draw_state_sets.h"
#include "platform/d3d/gl/gl_framebuffers.h"
#include "platform/d3d/gl/gl_objects.h"
#include "platform/d3d/gl/gl_pipeline.h"
#include "platform/d3d/gl/gl_pixel_stage.h"
#include "platform/d3d/gl/gl_pixel_variants.h"
#include "platform/d3d/gl/gl_screen.h"
#include "platform/d3d/gl/gl_stream.h"
#include "platform/d3d/gl/gl_vertex_arrays.h"
#include "platform/d3d/gl/gl_vertex_layout.h"

class IDirect3DSurface9;

namespace d3d9 {

// What the adapter's OpenGL offers, read once from a query context.
struct GlAdapterInfo {
    std::string renderer;
    std::string vendor;
    std::string version;
    uint32_t maxTextureSize = 0;
    bool s3tc = false;
    bool clipControl = false;
};

// Fills a zero windowed back-buffer size from the window's client size and
// an unknown windowed format from the desktop, then checks that the device
// can show them: a display format, a full-screen mode the screen offers, a
// depth format the back end can make.
HRESULT completeGlParameters(GlScreen& screen, HWND window, D3DPRESENT_PARAMETERS& params);

// The GPU side of a device on OpenGL 3.3 core: every resource of the layer
// gets its OpenGL object, the back buffer is a renderbuffer behind a
// framebuffer object, and draws apply the states that changed since the last
// draw, then render through the bound vertex shader (or a pass-through one)
// and the fixed-function fragment shader.
class GlDeviceDriver : public DeviceDriver {
public:
    GlDeviceDriver(std::shared_ptr<GlScreen> screen, HWND window, std::unique_ptr<GlContext> context,
                   const GlAdapterInfo& adapter, const D3DPRESENT_PARAMETERS& params);
    ~GlDeviceDriver() override;

    // False when the context could not build the back end's own shaders.
    bool ready() const { return ready_; }

    HRESULT testCooperativeLevel() override;
    HRESULT reset(D3DPRESENT_PARAMETERS& params) override;
    HRESULT present() override;
    uint32_t availableTextureMemory() override;
    HRESULT evictManagedResources() override { return D3D_OK; }
    HRESULT createObject(DeviceChild& object) override;
    void destroyObject(DeviceChild& object) override;
    HRESULT lock(IDirect3DResource9& resource, uint32_t level, uint32_t flags) override;
    void unlockSurface(IDirect3DResource9& resource, uint32_t level, const RECT& written) override;
    void unlockBuffer(IDirect3DResource9& resource, uint32_t offset, uint32_t size) override;
    bool keepsTextureLevels() const override { return true; }
    void readTextureLevel(IDirect3DResource9& texture, uint32_t level, uint8_t* out) override;
    HRESULT clear(const DeviceState& state, std::span<const RECT> rects, uint32_t flags, D3DCOLOR color, float z,
                  uint32_t stencil) override;
    HRESULT draw(const DeviceState& state, const DrawCall& call) override;
    HRESULT copyRenderTarget(IDirect3DSurface9& source, IDirect3DSurface9& destination) override;
    HRESULT validate(const DeviceState& state) override;
    void prepareStreams() override;

    // How many times a user-pointer draw had to wait for larger stream
    // storage.
    uint64_t streamGrowths() const { return vertexStream_.growths() + indexStream_.growths(); }
    // How many draws ran under a set of states that no earlier draw or
    // validation had (see GlDrawStateSets).
    uint64_t unpreparedDraws() const { return unpreparedDraws_; }

private:
    void createOwnObjects();
    HRESULT createTexture(DeviceChild& object);
    HRESULT createSurface(DeviceChild& object);
    HRESULT createBuffer(DeviceChild& object);
    HRESULT createVertexShader(DeviceChild& object);
    // Compiles our GLSL into `data`; false and the log when it does not
    // compile. Its programs are linked on first use.
    bool buildVertexShader(const std::string& body, GlProgramData& data, std::string& log);
    // The program of `data` with a pixel-stage variant, linked on first use;
    // 0 when it cannot be.
    GLuint programFor(GlProgramData& data, uint32_t variant);
    // The data of a bound vertex shader (the pass-through's for none) with
    // its shader compiled; null when it cannot be.
    GlProgramData* compiledVertexShader(const IDirect3DVertexShader9* shader);
    void deletePrograms(GlProgramData& data);
    HRESULT createPixelShader(DeviceChild& object);
    // The program of a vertex shader with a pixel shader's fragment shader,
    // linked on first use; 0 when it cannot be.
    GLuint pairedProgram(GLuint vertexShader, GLuint fragmentShader, std::string& log);
    // Deletes the programs linked with a vertex or fragment shader.
    void deletePairedPrograms(GLuint shader);

    bool changed(const DeviceState& state, StateGroup group) const;
    void invalidate(StateGroup group) { applied_[static_cast<size_t>(group)] = ~uint64_t{0}; }
    // Finds the framebuffer of the bound targets; false when it cannot be
    // made.
    bool applyTargets(const DeviceState& state);
    void applyViewport(const DeviceState& state);
    // Finds (or makes) the pixel stage's shader for the states.
    void applyPixelStage(const DeviceState& state);
    bool applyProgram(const DeviceState& state);
    void applyConstants(const DeviceState& state);
    // False when the program for the states cannot be made.
    bool applyStates(const DeviceState& state);
    const GlVertexLayout* vertexLayout(const DeviceState& state);
    GlAttachment colourAttachment(IDirect3DSurface9& surface, bool& opaque) const;

    std::shared_ptr<GlScreen> screen_;
    HWND window_;
    std::unique_ptr<GlContext> context_;
    GlAdapterInfo adapter_;
    bool windowed_;
    bool lost_ = false;
    bool ready_ = false;

    GlPipeline pipeline_;
    GlFramebuffers framebuffers_;
    GlStream vertexStream_;
    GlStream indexStream_;
    GlVertexArrays vertexArrays_;
    GlPixelVariants pixelVariants_;
    GlProgramData passThrough_;
    // Programs of bound pixel shaders, by (vertex shader, fragment shader).
    std::map<std::pair<GLuint, GLuint>, GLuint> pairedPrograms_;
    GLuint constantsBuffer_ = 0;
    GLuint pixelStageBuffer_ = 0;
    GLuint viewportBuffer_ = 0;

    IDirect3DSurface9* backBuffer_ = nullptr;
    uint64_t memoryInUse_ = 0;

    // What the last draw applied.
    std::array<uint64_t, static_cast<size_t>(StateGroup::Count)> applied_{};
    bool renderStatesDisturbed_ = true;
    GLuint framebuffer_ = 0;
    bool opaqueTarget_ = false;
    PixelStageKey pixelStageKey_{};
    uint32_t pixelVariant_ = GlPixelVariants::kNone;
    std::array<GLuint, kGlStages> stageTextures_{};
    std::array<std::array<float, 4>, kVertexShaderConstants> uploadedConstants_{};
    PixelStageBlock uploadedPixelStage_{};
    std::map<uint32_t, GlVertexLayout> fvfLayouts_;
    GlDrawStateSets drawStateSets_;
    uint64_t unpreparedDraws_ = 0;
    // The texture-stage operations the pixel stage lacks that were logged.
    std::set<uint32_t> reportedOperations_;
};

}  // namespace d3d9
