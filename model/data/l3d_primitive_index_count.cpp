// How many indices a run of primitives of each type draws.
#include "model/data/l3d_partdata.h"

std::uint64_t l3dPrimitiveIndexCount(std::uint32_t type, std::uint32_t count)
{
    if (count == 0)
        return 0;
    const std::uint64_t n = count;
    switch (type) {
    case L3D_PRIMITIVE_LINELIST:
        return 2 * n;
    case L3D_PRIMITIVE_LINESTRIP:
        return n + 1;
    case L3D_PRIMITIVE_TRIANGLELIST:
        return 3 * n;
    case L3D_PRIMITIVE_TRIANGLESTRIP:
    case L3D_PRIMITIVE_TRIANGLEFAN:
        return n + 2;
    default:
        return n;
    }
}
