#pragma once

#include "base/dbtl/rcptr.h"
#include "model/anim/l3d_part_motion.h"
#include "model/data/l3d_partdata.h"

#include <cstdint>

// Bone records for a level of the part's bone forest and all below it, each
// with a counted reference to its bone and its matrix index. Fatal for a bone the part's bone table lacks.
dbtl::rcptr<L3D_PARTINST_BONE> l3dCreateBoneRecords(const L3DPartData& part,
                                                    const dbtl::rcptr<L3D_PARTDATA_BONE>& bones, std::uint32_t count);

// Starts a state and its bone tree: rest pose and restart pending, no slot,
// each state on its entry of `matrices` (the part's own on entry 0), bone
// states on their bone's pivot.
void l3dInitMotion(L3D_PARTINST_MOTION& state, LMat* matrices, std::uint32_t matrixIndex, const LVec3& pivot,
                   L3D_PARTINST_BONE* bones, std::uint32_t count);
