// Shader token streams come from the shader container of the resource
// archives; every walk over them must stay inside the bytes given.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/d3d/shader_tokens.h"
#include "platform/d3dx/d3dx9shader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint32_t> tokens(size / sizeof(uint32_t));
    if (!tokens.empty()) std::memcpy(tokens.data(), data, tokens.size() * sizeof(uint32_t));
    for (d3d9::ShaderKind kind : {d3d9::ShaderKind::Vertex, d3d9::ShaderKind::Pixel}) {
        const size_t count = d3d9::measureShader(kind, tokens.data(), tokens.size() * sizeof(uint32_t));
        if (count > 0) {
            const std::span<const uint32_t> shader(tokens.data(), count);
            d3d9::glslSource(shader);
        }
    }
    ID3DXConstantTable* table = nullptr;
    if (D3DXGetShaderConstantTable(tokens.data(), &table, tokens.size() * sizeof(uint32_t)) >= 0) table->Release();
    return 0;
}
