#pragma once

#include "base/dbtl/dobject.h"
#include "base/dbtl/rcptr.h"
#include "model/data/l3d_partgroupdata.h"

#include <vector>

class L3DObjectInstance;
class L3DPartInstance;
struct L3D_PARTINST_BONE;

// How one part hangs while its part group is current: from the object (no
// parent part), from a parent part's own frame or from one of its bones.
struct L3D_PARTGROUPINST_DATA {
    dbtl::rcptr<L3DPartInstance> part;
    dbtl::rcptr<L3DPartInstance> parentPart;
    dbtl::rcptr<L3D_PARTINST_BONE> parentBone;
};

// A part group of one object instance: its attachment tree as generations,
// root first, so that stepping them in order places every parent before
// its children.
class L3DPartGroupInstance : public dbtl::DObject {
public:
    // Fatal for a cyclic or exploding attachment tree, or a parent bone
    // the parent part lacks.
    void _Create(L3DObjectInstance& owner, const dbtl::rcptr<L3DPartGroupData>& group);

    dbtl::rcptr<L3DObjectInstance> owner; // not counted
    dbtl::rcptr<L3DPartGroupData> group;
    std::vector<std::vector<L3D_PARTGROUPINST_DATA>> levels;
};
