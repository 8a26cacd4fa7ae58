/*
 * Tests whether two actors' sphere sets touch, first by their bounding spheres and then sphere by
 * sphere, and refills a set from a model's enabled collision-group instances. Positions are stored
 * in 1/1024 units and converted to float world units for the distance test.
 */
#include "battle/units/ab_sphere_set.h"

namespace ab {

namespace {

// Whether two spheres touch, inclusively, in world units.
bool touches(int32_t ax, int32_t ay, int32_t az, int32_t ar, int32_t bx, int32_t by, int32_t bz, int32_t br)
{
    // Differences are taken after conversion to floats, so distant integer positions do not
    // overflow a subtraction.
    const float dx = fixedToFloat(ax) - fixedToFloat(bx);
    const float dy = fixedToFloat(ay) - fixedToFloat(by);
    const float dz = fixedToFloat(az) - fixedToFloat(bz);
    const float reach = fixedToFloat(ar) + fixedToFloat(br);
    // Comparing squares avoids a square root; equality counts as touching. Example: radii 0.5 and
    // 0.5 with centres 1 apart give 1 >= 1.
    return reach * reach >= dx * dx + dy * dy + dz * dz;
}

} // namespace

bool SphereSet::intersects(const SphereSet& other) const
{
    // The bounding test rejects most pairs cheaply; an empty set may pass it but then finds no
    // pair in the loops.
    if (!touches(centre.x, centre.y, centre.z, radius, other.centre.x, other.centre.y, other.centre.z, other.radius))
        return false;
    for (const Sphere& a : spheres)
        for (const Sphere& b : other.spheres)
            if (touches(a.x, a.y, a.z, a.radius, b.x, b.y, b.z, b.radius))
                return true;
    return false;
}

void SphereSet::build(dbtl::DList<L3DCollGroupInstance>& groups, const LVec3& boundCentre, float boundRadius,
                      uint32_t kind, const Vec3i& position)
{
    // Reset before reading, so a set that finds no sphere is centred on position with radius 0.
    centre = position;
    radius = 0;
    spheres.clear();
    for (auto at = groups.GetHeadPosition(); at != groups.GetEndPosition(); at = groups.GetNextPosition(at)) {
        const dbtl::rcptr<L3DCollGroupInstance> group = groups.GetAt(at);
        // Disabled groups, groups without data and other kinds are skipped.
        if (!(group->flags & L3D_COLLINST_ENABLED) || !group->data || group->data->type != kind)
            continue;
        for (uint32_t i = 0; i < group->sphereCount; ++i) {
            const L3D_COLLINST_SPHERE& sphere = group->spheres[i];
            const Vec3i at3 = vec3ToFixed(sphere.centre);
            spheres.push_back({at3.x, at3.y, at3.z, toFixed(sphere.radius)});
        }
    }
    if (!spheres.empty()) {
        // The bound comes from the caller, not from the spheres gathered.
        centre = vec3ToFixed(boundCentre);
        radius = toFixed(boundRadius);
    }
}

void SphereSet::clear()
{
    // centre is left as it was.
    radius = 0;
    spheres.clear();
}

} // namespace ab
