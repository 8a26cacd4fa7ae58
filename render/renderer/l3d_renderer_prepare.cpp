// Making the device ready ahead of the first draws: states, streams and programs.
#include "render/renderer/l3d_renderer.h"

#include "render/device/l3ddevice.h"
#include "render/renderer/l3d_renderer_pass.h"

void L3DRenderer::PrepareStates()
{
    device->FlushState();
    std::uint32_t passes = 0;
    device->device->ValidateDevice(&passes);
}

void L3DRenderer::PrepareStreams()
{
    device->device->PrepareStreams();
}

// The states are those the group's draws set, so the device prepares the
// very programs they use; constants and buffers do not choose a program and
// are left to the draws.
void L3DRenderer::PrepareObjectInstance(L3DRendererInstance& instance)
{
    const std::uint32_t units = device->caps.MaxSimultaneousTextures;
    const std::uint32_t partCount = instance._GetPartCount();
    for (std::uint32_t p = 0; p < partCount; ++p) {
        L3DRendererPart& part = instance._GetPart(p);
        const std::uint32_t groupCount = part._GetMatGroupCount();
        for (std::uint32_t i = 0; i < groupCount; ++i) {
            L3D_RENDERER_MATGROUP group{};
            part._FillMatGroup(i, group);
            const L3D_RENDERER_SHADEROPT& option = _OptionOf(group);
            _SetPassStates(option, l3dRendererPassOf(option, units).type, group, 0);
            PrepareStates();
            if (option.value != 0.0f) {
                _SetOutlineStates(group);
                PrepareStates();
            }
        }
    }
}
