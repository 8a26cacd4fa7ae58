/*
 * Derives an actor's upright body cylinder from the spheres of its model's body-cylinder collision
 * groups, gathering the extents in floats and converting them into 1/1024 units only at the end.
 */
#include "battle/units/ab_body_cylinder.h"

#include "battle/units/ab_sphere_set.h"

#include "model/data/l3d_objectdata.h"

#include <algorithm>

namespace ab {

bool buildBodyCylinder(L3DObjectData* model, BodyCylinder& cylinder)
{
    if (!model)
        return false;
    // found marks the first sphere, which seeds radius, top and bottom so that the starting zeros
    // never win a max or min.
    bool found = false;
    float radius = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
    dbtl::DList<L3DCollGroupData>& groups = model->collGroups;
    for (auto g = groups.GetHeadPosition(); g != groups.GetEndPosition(); g = groups.GetNextPosition(g)) {
        const dbtl::rcptr<L3DCollGroupData> group = groups.GetAt(g);
        if (group->type != COLLISION_BODY_CYLINDER)
            continue;
        dbtl::DList<L3D_COLLDATA_SPHERE>& spheres = group->spheres;
        for (auto s = spheres.GetHeadPosition(); s != spheres.GetEndPosition(); s = spheres.GetNextPosition(s)) {
            const dbtl::rcptr<L3D_COLLDATA_SPHERE> sphere = spheres.GetAt(s);
            const float high = sphere->centre.y + sphere->radius;
            const float low = sphere->centre.y - sphere->radius;
            // Example: spheres at y 1 with radius 0.5 and at y 0.2 with radius 0.3 give radius
            // 0.5, top 1.5 and bottom -0.1.
            radius = found ? std::max(radius, sphere->radius) : sphere->radius;
            top = found ? std::max(top, high) : high;
            bottom = found ? std::min(bottom, low) : low;
            found = true;
        }
    }
    if (!found)
        return false;
    cylinder.radius = toFixed(radius);
    // Squared in 64 bits and saturated: a 50-world-unit radius is 51200 units, whose square
    // 2621440000 is beyond the i32 range and becomes 2147483647.
    cylinder.radiusSquared = saturateToInt32(int64_t{cylinder.radius} * cylinder.radius);
    cylinder.top = toFixed(top);
    cylinder.bottom = toFixed(bottom);
    return true;
}

} // namespace ab
