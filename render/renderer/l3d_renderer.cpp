/*
 * Sets up and tears down the renderer. Create stores the device and sound manager and loads one
 * vertex shader for each shader type and weight count from a DMF container. It then fills the
 * default shader option, registers the "system" name, and builds the sound-effect and effect
 * managers through whichever makers are registered. Release frees these again: managers first,
 * then instances, names, textures and shaders, and the device last. The instance list changes only
 * through _AddObjectInstance and _RemoveObjectInstance.
 */
#include "render/renderer/l3d_renderer.h"

#include "base/dbtl/dmfile.h"
#include "base/lerr/lerr.h"
#include "render/device/l3ddevice.h"
#include "render/device/l3dresource_list.h"
#include "render/device/l3dshader.h"

#include <cstdio>
#include <ctime>

L3DRenderer::L3DRenderer() = default;

L3DRenderer::~L3DRenderer()
{
    Release();
}

void L3DRenderer::_CreateShaders(dbtl::DData& stream)
{
    dbtl::DMFile container;
    if (!container.Open(stream))
        lErrFatal("[L3DRenderer::Create] レンダリングシェーダファイルが開けない");
    // Every type needs a member for each weight count, named after the type with "_b" and the
    // count (weights 2 gives "..._b2"); any missing member is fatal.
    for (std::uint32_t type = 0; type < L3D_SHADER_TYPE_COUNT; ++type) {
        baseRegisters[type] = l3dShaderBaseRegisters[type];
        registersPerWeight[type] = L3D_SHADER_REGISTERS_PER_WEIGHT;
        for (std::uint32_t weights = 0; weights < L3D_SHADER_WEIGHT_COUNT; ++weights) {
            char name[64];
            std::snprintf(name, sizeof name, "%s_b%u", l3dShaderTypeNames[type], weights);
            dbtl::DData member;
            if (!container.OpenData(member, name))
                lErrFatal("[L3DRenderer::Create] レンダリングシェーダファイル\"%s\"が開けない",
                          l3dShaderTypeNames[type]);
            // Shaders are made through device, which is why Create sets device before calling
            // this.
            device->CreateVShader(shaders[type][weights], member);
            member.Close();
        }
    }
}

void L3DRenderer::Create(const dbtl::rcptr<L3DDevice>& renderDevice, const dbtl::rcptr<dbtl::DsndManager>& sound,
                         dbtl::DData& shaderStream)
{
    device = renderDevice;
    frameRate = kFrameRate;
    soundManager = sound;
    // Seeded from the clock, so random sequences differ between runs.
    random.Seed(static_cast<std::uint32_t>(std::time(nullptr)));
    fogOn = 0;
    _ClearNnids();

    _CreateShaders(shaderStream);
    // This is the option that materials fall back to through CreateDefault.
    defaultShaderOpt.kind = L3D_RENDERER_SHADEROPT_NORMAL::kKind;
    defaultShaderOpt.flag = 0;
    defaultShaderOpt.value = 0;

    // Registered right after the name table is cleared, so "system" is the first name of a fresh
    // renderer.
    systemName = AddNnid("system");
    const L3DSeManagerMaker seMaker = l3dGetSeManagerMaker();
    // The sound-effect manager exists only when both a sound manager and a maker are present, and
    // it receives the frame rate as a float.
    if (soundManager && seMaker)
        seMaker(seManager, soundManager, static_cast<float>(frameRate));
    const L3DEffectManagerMaker effectMaker = l3dGetEffectManagerMaker();
    if (effectMaker)
        effectMaker(effectManager, *this);
}

void L3DRenderer::Release()
{
    // The managers go first, ahead of the instances, names and device they were made against.
    effectManager.Release();
    seManager.Release();
    keyScratch.FreeStorage();
    // Each instance comes off the list before it is released, so one that
    // takes itself off again, or does not, ends the walk all the same.
    while (instances.GetCount() != 0) {
        // The local reference keeps the instance alive through _Release even though the list no
        // longer holds it.
        const dbtl::rcptr<L3DRendererInstance> instance = instances.GetHead();
        instances.RemoveAt(instances.GetHeadPosition());
        instance->_Release();
    }
    _ClearNnids();
    systemName = nullptr;
    // Textures and shaders are dropped before the device they were created through.
    textures.RemoveAll();
    for (auto& byWeights : shaders) {
        for (dbtl::rcptr<L3DVShader>& shader : byWeights)
            shader.Release();
    }
    soundManager.Release();
    device.Release();
}

void L3DRenderer::StopAll()
{
    if (seManager)
        seManager->StopAllVoices();
    if (effectManager)
        effectManager->KillAllRoots();
}

void L3DRenderer::_AddObjectInstance(L3DRendererInstance* instance)
{
    l3dListAdd(instances, instance);
}

void L3DRenderer::_RemoveObjectInstance(L3DRendererInstance* instance)
{
    l3dListRemove(instances, instance);
}
