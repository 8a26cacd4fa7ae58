#pragma once

#include "base/dbtl/ddata.h"
#include "base/dbtl/dlist.h"
#include "base/dbtl/dobject.h"
#include "base/dbtl/dstring.h"
#include "base/dbtl/rcptr.h"
#include "model/data/l3d_partdata.h"
#include "render/math/l3dmath.h"

#include <cstdint>

class L3DObjectData;

class L3D_COLLDATA_SPHERE : public dbtl::DObject {
public:
    dbtl::rcptr<L3DPartData> part;       // empty for part number 0
    dbtl::rcptr<L3D_PARTDATA_BONE> bone; // empty for bone number 0
    LVec3 centre{};
    float radius = 0;
};

// Collision-group flags: the group starts enabled; its spheres follow their
// bones (types 3 to 5, never taken from the file).
constexpr std::uint32_t L3D_COLLGROUP_ENABLED = 0x1;
constexpr std::uint32_t L3D_COLLGROUP_ON_BONES = 0x10000;

// A named set of spheres on a model's parts and bones. Types 0 to 2 live in
// the model's own space, 3 to 5 on their bones.
class L3DCollGroupData : public dbtl::DObject {
public:
    ~L3DCollGroupData() override { _Release(); }

    // Reads one group (versions 4 to 13).
    void _Load(const dbtl::rcptr<L3DObjectData>& owner, dbtl::DData& stream, std::uint32_t version);
    // Sets or clears L3D_COLLGROUP_ON_BONES from the type; a type above 5 is
    // fatal.
    void _SetFlagsFromType();

    void _Release();

    dbtl::rcptr<L3DObjectData> owner; // non-owning
    dbtl::DString name;
    dbtl::DString second;
    std::uint32_t type = 0;
    std::uint32_t flags = 0;
    dbtl::DList<L3D_COLLDATA_SPHERE> spheres;
};
