#pragma once

#include "base/dbtl/rcptr.h"
#include "model/anim/l3d_anim_cursor.h"
#include "model/anim/l3d_anim_slot.h"
#include "model/data/l3d_partdata.h"
#include "model/data/l3d_placement.h"
#include "model/instance/l3d_collgroup_instance.h"

#include <cstdint>

// Motion-state flags: the next step restarts the placement history; a rest
// pose is pending (a new slot was bound).
constexpr std::uint32_t L3D_MOTION_RESTART = 0x1;
constexpr std::uint32_t L3D_MOTION_REST_PENDING = 0x2;
// Key flag: the part is not drawn while its current key has it.
constexpr std::uint32_t L3D_ANIMKEY_HIDDEN = 0x1;

// Where a part or a bone stands in the current animation and in the world.
struct L3D_PARTINST_MOTION {
    std::uint32_t flags = 0;
    LMat* matrix = nullptr; // this state's entry in the part's matrix array
    L3D_PLACEMENT placement{};
    std::uint32_t sphereCount = 0;
    dbtl::rcptr<L3D_COLLINST_SPHERE*> spheres; // spheres that follow this state
    LVec3 pivot{};
    L3D_ANIMINST_MOT* motion = nullptr; // the bound slot, owned by its animation
    L3D_ANIM_CURSOR cursor;
    std::uint32_t keyFlags = 0;
    L3D_ANIM_POSE pose{}; // translation relative to the pivot
    LMat world{};
};

// A bone of a part instance and its children.
struct L3D_PARTINST_BONE {
    dbtl::rcptr<L3D_PARTDATA_BONE> bone;
    std::uint32_t matrixIndex = 0; // the bone's position in the part's bone table + 1
    L3D_PARTINST_MOTION motion;
    std::uint32_t childCount = 0;
    dbtl::rcptr<L3D_PARTINST_BONE> children;
};

// Rewinds a state: history restarts, first key, morphs at their start.
void l3dMotionReset(L3D_PARTINST_MOTION& state);
// The same for every state of a bone tree.
void l3dMotionResetTree(L3D_PARTINST_BONE* bones, std::uint32_t count);
// Every bone state of the tree: no slot, rest pose pending.
void l3dMotionClearTree(L3D_PARTINST_BONE* bones, std::uint32_t count);
// Applies the pending rest poses of a state and its bone tree.
void l3dMotionSetRestPose(L3D_PARTINST_MOTION& state, L3D_PARTINST_BONE* bones, std::uint32_t count);

// Advances a state by `frames` and places it under its parent, then its
// bone tree; every world matrix is written to its matrix entry. `own` says
// the state is a part's own (which keeps the hidden flag of its keys).
// True when a morph of the state's slot moved vertices.
bool l3dMotionForward(L3D_PARTINST_MOTION& state, std::uint32_t frames, const LMat& parentWorld,
                      const L3D_PLACEMENT& parentPlacement, L3D_PARTINST_BONE* bones, std::uint32_t count,
                      bool own);
