/*
 * Computes vertex byte sizes for the two ways a vertex layout is described: a flexible vertex
 * format bit mask, summed from its position kind, optional normal, point size, colours and texture
 * coordinate sets, and a single declaration element type.
 */
#include "platform/d3d/vertex_format.h"

#include "platform/d3d/d3d9_device_types.h"

namespace d3d9 {

namespace {

constexpr uint32_t kPositionMask = 0x400E;
constexpr uint32_t kPointSize = 0x020;
constexpr uint32_t kSpecular = 0x080;
constexpr uint32_t kTexCountMask = 0xF00;
constexpr uint32_t kTexCountShift = 8;

uint32_t positionSize(uint32_t fvf)
{
    // The position kind is compared after masking; each blend case after 0x006 adds 4 bytes to the
    // one before.
    switch (fvf & kPositionMask) {
    case 0x002: return 12;  // xyz
    case 0x004: return 16;  // xyz, rhw
    case 0x006: return 16;  // xyz and 1 to 5 blend values
    case 0x008: return 20;
    case 0x00A: return 24;
    case 0x00C: return 28;
    case 0x00E: return 32;
    case 0x4002: return 16;  // xyzw
    default: return 0;
    }
}

// Bits 16 + 2i give the size of texture coordinate set i: 0 two floats,
// 1 three, 2 four, 3 one.
uint32_t texCoordSize(uint32_t fvf, uint32_t set)
{
    static constexpr uint32_t kFloats[4] = {2, 3, 4, 1};
    // The set's two bits pick an entry of kFloats; for example, bits 18-19 holding 1 make set 1
    // three floats, 12 bytes.
    return kFloats[fvf >> (16 + 2 * set) & 3] * 4;
}

}  // namespace

uint32_t fvfVertexSize(uint32_t fvf)
{
    uint32_t size = positionSize(fvf);
    if (size == 0) return 0;
    if (fvf & D3DFVF_NORMAL) size += 12;
    if (fvf & kPointSize) size += 4;
    if (fvf & D3DFVF_DIFFUSE) size += 4;
    if (fvf & kSpecular) size += 4;
    // Example: xyz, diffuse and a count of 2 with both sets at two floats give 12 + 4 + 8 + 8 = 32
    // bytes. At most 8 sets are summed, whatever the count field holds.
    const uint32_t sets = (fvf & kTexCountMask) >> kTexCountShift;
    for (uint32_t set = 0; set < sets && set < 8; ++set) size += texCoordSize(fvf, set);
    return size;
}

uint32_t declarationTypeSize(uint8_t type)
{
    switch (type) {
    case D3DDECLTYPE_FLOAT1:
    case D3DDECLTYPE_D3DCOLOR:
    case D3DDECLTYPE_UBYTE4:
        return 4;
    case D3DDECLTYPE_FLOAT2:
        return 8;
    case D3DDECLTYPE_FLOAT3:
        return 12;
    case D3DDECLTYPE_FLOAT4:
        return 16;
    default:
        return 0;
    }
}

}  // namespace d3d9
