// A material group's pivot: the centre of its positions' bounding box.
#include "base/lerr/lerr.h"
#include "model/data/l3d_partdata.h"

#include <algorithm>

LVec3 L3DPartData::CalcMatPivot(const L3D_PARTDATA_MATGROUP& group)
{
    // Any primitive type other than a triangle list is fatal, even though only positions are read.
    if (group.primitiveType != L3D_PRIMITIVE_TRIANGLELIST)
        lErrFatal("[L3DPartData::CalcMatPivot] この形式に対応していない");
    // An empty group has its pivot at the origin.
    if (group.positionCount == 0)
        return LVec3{0, 0, 0};
    LVec3 low = group.positions[0];
    LVec3 high = low;
    for (std::uint32_t i = 1; i < group.positionCount; ++i) {
        const LVec3& p = group.positions[i];
        low = LVec3{std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = LVec3{std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    // For example, positions spanning x from -1 to 3 give a pivot x of 1.
    return LVec3{(low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f};
}
