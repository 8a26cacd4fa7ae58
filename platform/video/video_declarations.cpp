/*
 * Builds the element list of one of the five vertex declarations. The fixed streams come first,
 * then the skinning elements that vary by index, then the colours, the texture coordinates and the
 * end marker.
 */
#include "platform/video/video_declarations.h"

namespace {

constexpr D3DVERTEXELEMENT9 element(uint16_t stream, uint16_t offset, D3DDECLTYPE type, D3DDECLUSAGE usage,
    uint8_t index = 0)
{
    return D3DVERTEXELEMENT9{stream, offset, type, D3DDECLMETHOD_DEFAULT, usage, index};
}

} // namespace

std::vector<D3DVERTEXELEMENT9> kovMswVideoDeclarationElements(uint32_t declaration)
{
    std::vector<D3DVERTEXELEMENT9> elements = {
        element(0, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),
        element(0, 12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL),
        element(1, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 1),
        element(1, 12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 1),
    };
    // Stream 2: blend weights (one to three floats) before four bone indices.
    if (declaration >= 2) {
        // The weight type steps through consecutive FLOAT types: declaration 2 gives FLOAT1, 3
        // gives FLOAT2 and 4 gives FLOAT3.
        const auto weights = static_cast<D3DDECLTYPE>(D3DDECLTYPE_FLOAT1 + (declaration - 2));
        elements.push_back(element(2, 0, weights, D3DDECLUSAGE_BLENDWEIGHT));
    }
    if (declaration >= 1) {
        // The bone indices sit after the weights: declaration 3 has two floats, so they start at
        // 4*(3-1) = 8; declaration 1 has no weights, so they start at 0.
        const auto indicesAt = static_cast<uint16_t>(declaration >= 2 ? 4 * (declaration - 1) : 0);
        elements.push_back(element(2, indicesAt, D3DDECLTYPE_UBYTE4, D3DDECLUSAGE_BLENDINDICES));
    }
    elements.push_back(element(3, 0, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR));
    elements.push_back(element(4, 0, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1));
    // Texture coordinate sets 0 to 3 go to streams 5 to 8, one set per stream.
    for (uint8_t set = 0; set < 4; ++set)
        elements.push_back(element(static_cast<uint16_t>(5 + set), 0, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, set));
    elements.push_back(D3DDECL_END);
    return elements;
}
