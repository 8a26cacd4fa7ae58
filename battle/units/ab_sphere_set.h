#pragma once

#include "battle/units/ab_units.h"

#include "base/dbtl/dlist.h"
#include "model/instance/l3d_collgroup_instance.h"
#include "render/math/l3dmath.h"

#include <cstdint>
#include <vector>

namespace ab {

// Collision-group types the battle reads: the source of the body cylinder
// (model space), the body spheres and the attack spheres (on bones).
inline constexpr uint32_t COLLISION_BODY_CYLINDER = 0;
inline constexpr uint32_t COLLISION_BODY = 3;
inline constexpr uint32_t COLLISION_ATTACK = 4;

struct Sphere {
    int32_t x;
    int32_t y;
    int32_t z;
    int32_t radius;
};

// The spheres of one kind of an actor's current model, in world units x 1024,
// with their bounding sphere. A set with radius 0 holds no spheres.
class SphereSet {
public:
    // Whether any sphere of this set touches (inclusively) any of the other's,
    // once the bounding spheres touch.
    bool intersects(const SphereSet& other) const;

    // Refills the set from the enabled collision groups of type `kind`: each
    // sphere instance's world centre and radius. With at least one sphere the
    // bounding sphere is the model's for that kind; otherwise the set is
    // empty, centred on `position`.
    void build(dbtl::DList<L3DCollGroupInstance>& groups, const LVec3& boundCentre, float boundRadius, uint32_t kind,
               const Vec3i& position);

    // Radius 0, no spheres.
    void clear();

    Vec3i centre{};
    int32_t radius = 0;
    std::vector<Sphere> spheres;
};

} // namespace ab
