#pragma once

#include "base/dbtl/ddata.h"
#include "base/dbtl/dlist.h"
#include "base/dbtl/dobject.h"
#include "base/dbtl/dstring.h"
#include "base/dbtl/rcptr.h"
#include "model/data/l3d_partdata.h"
#include "render/math/l3dmath.h"
#include "render/renderer/l3d_renderer_shaderopt.h"

#include <cstdint>

class L3DObjectData;

// How one part hangs while a part group is active.
class L3DPartInfoData : public dbtl::DObject {
public:
    ~L3DPartInfoData() override { _Release(); }

    dbtl::rcptr<L3DPartData> GetParentPart() const { return parentPart; }
    dbtl::rcptr<L3D_PARTDATA_BONE> GetParentBone() const { return parentBone; }

    void _Release();

    dbtl::rcptr<L3DPartData> part;
    dbtl::DString pool; // string pool of the entry's shader options
    dbtl::rcptr<L3DPartData> parentPart;       // empty: the part hangs from the object
    dbtl::rcptr<L3D_PARTDATA_BONE> parentBone; // empty: from the parent part's own frame
    LVec3 pivot{};
    dbtl::DList<L3D_RENDERER_SHADEROPT> shaderOpts;
};

class L3DPartGroupData : public dbtl::DObject {
public:
    ~L3DPartGroupData() override { _Release(); }

    // Reads one part group; part and bone numbers resolve against the
    // owner's parts.
    void _Load(const dbtl::rcptr<L3DObjectData>& owner, dbtl::DData& stream, std::uint32_t version);

    // The entry of a part; fatal when the group has none.
    dbtl::rcptr<L3DPartInfoData> GetInfo(const dbtl::rcptr<L3DPartData>& part);

    void _Release();

    dbtl::rcptr<L3DObjectData> owner; // non-owning
    dbtl::DString name;
    dbtl::DList<L3DPartInfoData> entries;
};
