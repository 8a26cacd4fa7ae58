#pragma once

#include "base/dbtl/dobject.h"
#include "base/dbtl/rcptr.h"
#include "model/data/l3d_collgroupdata.h"
#include "render/math/l3dmath.h"

#include <cstdint>

class L3DObjectInstance;

// The current place of one sphere of a collision group in one instance.
struct L3D_COLLINST_SPHERE {
    dbtl::rcptr<L3D_COLLDATA_SPHERE> sphere;
    LVec3 centre{}; // in world space, rewritten every frame
    float radius = 0;
};

// Instance flag: the group takes part in bounding boxes and hit tests.
constexpr std::uint32_t L3D_COLLINST_ENABLED = 0x1;

// One collision group of a model instance: an enable flag that events
// switch and the spheres' current centres.
class L3DCollGroupInstance : public dbtl::DObject {
public:
    // Fills the record for a group of the instance's model; `owner` is the
    // instance (non-owning).
    void Create(const dbtl::rcptr<L3DObjectInstance>& owner, const dbtl::rcptr<L3DCollGroupData>& data);

    dbtl::rcptr<L3DObjectInstance> owner;
    dbtl::rcptr<L3DCollGroupData> data;
    std::uint32_t flags = 0;
    std::uint32_t sphereCount = 0;
    dbtl::rcptr<L3D_COLLINST_SPHERE> spheres;
};
