#pragma once

#include "base/dbtl/dbuffer.h"
#include "base/dbtl/ddata.h"
#include "base/dbtl/dlist.h"
#include "base/dbtl/rcptr.h"
#include "base/kov/drandom.h"
#include "render/math/l3dmath.h"
#include "render/renderer/l3d_renderer_seams.h"
#include "render/renderer/l3d_renderer_shaderopt.h"
#include "render/renderer/l3d_resmanager.h"
#include "render/shaders/l3d_shader_layout.h"

#include <cstdint>

class L3DDevice;
class L3DTexture;
class L3DVShader;
struct L3D_ANIMDATA_KEY;

// Bits of L3DRenderer::constantFlags: values derived from the camera that
// are computed once per camera, on first use.
constexpr std::uint32_t L3D_RENDERER_INVVIEWPROJ_VALID = 0x1;
constexpr std::uint32_t L3D_RENDERER_INVPROJ_VALID = 0x2;
constexpr std::uint32_t L3D_RENDERER_OUTLINESCALE_VALID = 0x4;

// The 3D renderer of one engine run: the 50 vertex shaders of the shader
// container, the camera, light and fog that the shaders read, the name
// registry, the effect and sound-effect managers and the list of model
// instances. A fresh one is built for every engine, so nothing of it
// survives an engine switch. Main thread only.
class L3DRenderer : public LResManager {
public:
    // The frame rate handed to the sound-effect manager.
    static constexpr std::uint32_t kFrameRate = 60;

    // Empty and unusable until Create.
    L3DRenderer();
    ~L3DRenderer();
    L3DRenderer(const L3DRenderer&) = delete;
    L3DRenderer& operator=(const L3DRenderer&) = delete;

    // Sets the renderer up on a device: the shaders from the shader
    // container `shaders` ("sys/renderer.csa"), the name "system", and the
    // managers whose makers are registered (the sound-effect manager only
    // with a sound manager). A container that cannot be read or lacks a
    // member is fatal.
    void Create(const dbtl::rcptr<L3DDevice>& device, const dbtl::rcptr<dbtl::DsndManager>& sound,
                dbtl::DData& shaders);
    // Releases the managers, every listed instance, the names and the
    // shaders, then the sound manager and the device.
    void Release();

    // Stops every playing voice, then ends every running effect.
    void StopAll();

    // The texture of file `name` in pack `pack`, kept under the name
    // "<pack>/<name>": the one loaded before, or a new one. The renderer
    // keeps a reference to each until it is released, so every caller gets
    // a counted share.
    dbtl::rcptr<L3DTexture>& GetTexture(dbtl::rcptr<L3DTexture>& out, const char* name, int pack, bool mipmap);

    void SetViewProj(const LMat& viewMatrix, const LMat& projectionMatrix);
    // Stores the unit vector of `direction`; a zero or non-finite vector
    // stores (0, 0, 0), which leaves only the ambient colour.
    void SetLightDirection(const LVec3& direction);
    // Each channel (nominally 0..1) to 0..255, rounded to nearest with ties
    // to even and clamped (NaN gives 0), as X8R8G8B8.
    void SetFogColor(float red, float green, float blue);

    // Prepares geometry that callers draw with the "nolight" shader: fog
    // states, the shader without weights, c0 = (fog scale, fog offset, 0, 0)
    // and c1-c4 = the transposed world x view x projection.
    void BeginNoLight(const LMat& world, const LMat& viewMatrix, const LMat& projectionMatrix);

    // Fog enable and colour through the state cache, from the fog fields.
    void _SetFogStates();
    // Binds shader `type` for `weights` blend weights, in hardware vertex
    // processing when the device has it and the shader's registers fit the
    // device's constants, else in software; each only when it changes.
    void _SelectVShader(std::uint32_t type, std::uint32_t weights);

    // The list of instances made through this renderer, not counted.
    void _AddObjectInstance(L3DRendererInstance* instance);
    // Takes an instance off the list; nothing when it is not listed.
    void _RemoveObjectInstance(L3DRendererInstance* instance);

    dbtl::rcptr<L3DDevice> device;
    std::uint32_t frameRate = 0;
    dbtl::rcptr<dbtl::DsndManager> soundManager;
    dbtl::rcptr<L3DRendererEffects> effectManager;
    // Empty without a sound manager.
    dbtl::rcptr<L3DRendererSounds> seManager;
    // Visual randomness only (effects); seeded from the clock by Create.
    dbtl::DRandom random;

    dbtl::rcptr<L3DVShader> shaders[L3D_SHADER_TYPE_COUNT][L3D_SHADER_WEIGHT_COUNT];
    std::int32_t baseRegisters[L3D_SHADER_TYPE_COUNT] = {};
    std::int32_t registersPerWeight[L3D_SHADER_TYPE_COUNT] = {};

    // L3D_RENDERER_..._VALID bits; SetViewProj clears them.
    std::uint32_t constantFlags = 0;
    LMat view{};
    LMat projection{};
    LMat viewProj{};
    LMat viewProjTransposed{};
    LMat inverseViewProj{};
    LMat inverseProjection{};
    float outlineScale = 0;
    float outlineScaleReciprocal = 0;

    LVec3 lightDirection{};
    // The stage turns fog on for the models of a view and off before the
    // effects.
    std::uint8_t fogOn = 0;
    std::uint32_t fogColor = 0; // X8R8G8B8, top byte 0
    // The shaders compute the fog factor as view depth x scale + offset.
    float fogScale = 0;
    float fogOffset = 0;

    // The material of parts without a shader option of their own.
    L3D_RENDERER_SHADEROPT_NORMAL defaultShaderOpt;

    // The NNID of "system".
    L3D_RENDERER_NNID* systemName = nullptr;

    dbtl::DList<L3DRendererInstance> instances;
    // Filled by the animation code; emptied by Release.
    dbtl::DBuffer<L3D_ANIMDATA_KEY*, 128> keyScratch;

    // Every texture GetTexture handed out.
    dbtl::DList<L3DTexture> textures;

private:
    void _CreateShaders(dbtl::DData& stream);
};
