// Shader helpers: the constant table made from a shader's "CTAB" comment, and its reference count.

#include "platform/d3dx/d3dx9shader.h"

#include <span>

#include "platform/d3d/d3d9_formats.h"
#include "platform/d3d/d3d9_results.h"
#include "platform/d3d/shader_tokens.h"

uint32_t ID3DXConstantTable::Release()
{
    // A table already at zero answers 0 rather than wrapping the count. The last Release deletes
    // the table, and its private destructor means no other path can free it.
    if (refs_ == 0) return 0;
    const uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
}

HRESULT D3DXGetShaderConstantTable(const uint32_t* function, ID3DXConstantTable** table, size_t functionSize)
{
    if (!table) return D3DERR_INVALIDCALL;
    *table = nullptr;
    d3d9::ShaderKind kind{};
    if (!function || functionSize < sizeof(uint32_t) || !d3d9::shaderKindOfVersion(function[0], kind)) {
        return D3DERR_INVALIDCALL;
    }
    const size_t tokenCount = d3d9::measureShader(kind, function, functionSize);
    // A measured length of 0 is refused; otherwise the length bounds the comment search.
    if (tokenCount == 0) return D3DERR_INVALIDCALL;
    // A stream with no CTAB comment gives an empty span, so the table is still made, with a buffer
    // size of 0.
    const std::span<const uint32_t> constants =
        d3d9::findShaderComment(std::span(function, tokenCount), makeFourCC('C', 'T', 'A', 'B'));
    *table = new ID3DXConstantTable(std::vector<uint32_t>(constants.begin(), constants.end()));
    return D3D_OK;
}
