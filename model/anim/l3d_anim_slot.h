#pragma once

#include "base/dbtl/rcptr.h"
#include "model/anim/l3d_anim_key.h"
#include "model/anim/l3d_anim_morph.h"
#include "render/renderer/l3d_renderer_part.h"

#include <cstdint>
#include <vector>

// The pivot of a part that has none of its own (no animation, or one
// without a part group).
inline constexpr LVec3 kL3dNoPivot{0.0f, 0.0f, 0.0f};

class L3DAnimInstance;
class L3DPartInstance;
struct L3D_PARTINST_BONE;
struct L3D_PARTINST_MAT;

// A material of a part that an animation draws with its own shader option.
struct L3D_ANIMINST_MOTMAT {
    L3D_PARTINST_MAT* partMat = nullptr;
    L3D_ANIMINST_MAT material;
    L3D_ANIMINST_MAT* active = nullptr; // `material`, once bound
};

// What one animation holds for one part or bone: its runtime keys and, for
// a part's own slot, its morph sequences and material overrides.
struct L3D_ANIMINST_MOT {
    L3DAnimInstance* animation = nullptr;
    dbtl::rcptr<L3D_ANIMDATA_MOT> track;
    dbtl::rcptr<L3DPartInstance> part;
    dbtl::rcptr<L3D_PARTINST_BONE> bone; // empty for the part's own slot
    L3D_ANIMINST_KEYS keys;
    std::uint32_t materialCount = 0;
    dbtl::rcptr<L3D_ANIMINST_MOTMAT> materials;
    std::uint32_t morphGroupCount = 0;
    dbtl::rcptr<L3D_ANIMINST_MORPHGROUP> morphGroups;
    // The part's material groups whose vertices the morphs move, each once.
    std::vector<L3D_PARTINST_MAT*> affected;
};
