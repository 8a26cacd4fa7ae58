// Video device: the built-in colour-only shader pair with its constant tables, and the shader list's end.

#include "base/kov/kovreport.h"
#include "platform/d3d/d3d9.h"
#include "platform/d3dx/d3dx9shader.h"
#include "platform/video/video.h"
#include "platform/video/video_builtin_shaders.h"
#include "platform/video/video_registry.h"

// Leaves the built-in shaders unset and the shader list empty with no release steps, so a later
// destroy finds nothing to release.
void _kovMswVideoShaderClear(KOVRA_MSW_VIDEO* video)
{
    KOVRA_MSW_VIDEO_SHADERS& shaders = video->shaders;
    shaders.vertexShader = nullptr;
    shaders.vertexConstants = nullptr;
    shaders.pixelShader = nullptr;
    shaders.pixelConstants = nullptr;
    kovListInit(&shaders.list, offsetof(KOVRA_MSW_SHADER, link), nullptr, nullptr);
}

bool _kovMswVideoShaderCreateDevice(KOVRA_MSW_VIDEO* video)
{
    KOVRA_MSW_VIDEO_SHADERS& shaders = video->shaders;
    const std::span<const uint32_t> vertex = kovMswVideoBuiltinVertexShader();
    const std::span<const uint32_t> pixel = kovMswVideoBuiltinPixelShader();
    // Creates the pair and both constant tables from the built-in bytecode and its byte size,
    // stopping at the first failure; whatever was already made stays set for the destroy step to
    // release.
    return SUCCEEDED(video->device->CreateVertexShader(vertex.data(), &shaders.vertexShader, vertex.size_bytes()))
        && SUCCEEDED(D3DXGetShaderConstantTable(vertex.data(), &shaders.vertexConstants, vertex.size_bytes()))
        && SUCCEEDED(video->device->CreatePixelShader(pixel.data(), &shaders.pixelShader, pixel.size_bytes()))
        && SUCCEEDED(D3DXGetShaderConstantTable(pixel.data(), &shaders.pixelConstants, pixel.size_bytes()));
}

void _kovMswVideoShaderDestroyDevice(KOVRA_MSW_VIDEO* video)
{
    KOVRA_MSW_VIDEO_SHADERS& shaders = video->shaders;
    // Each shader record still listed is unlinked and returned to the pool, with one debug line
    // per record.
    while (shaders.list.count != 0) {
        kovReport(KOV_REPORT_DEBUG, u"Debug: [%s] force destroy", "_kovMswVideoShaderDestroyDevice");
        void* shader = kovListElement(&shaders.list, shaders.list.head.next);
        kovListRemove(&shaders.list, shaders.list.head.next);
        kovPoolFree(&kovMswVideoShaderPool, shader);
    }
    kovListInit(&shaders.list, offsetof(KOVRA_MSW_SHADER, link), nullptr, nullptr);
    // Only pointers that are set are released, so this works after a partial create; nulling them
    // afterwards makes a second call harmless.
    if (shaders.pixelConstants)
        shaders.pixelConstants->Release();
    if (shaders.pixelShader)
        shaders.pixelShader->Release();
    if (shaders.vertexConstants)
        shaders.vertexConstants->Release();
    if (shaders.vertexShader)
        shaders.vertexShader->Release();
    shaders.pixelConstants = nullptr;
    shaders.pixelShader = nullptr;
    shaders.vertexConstants = nullptr;
    shaders.vertexShader = nullptr;
}
