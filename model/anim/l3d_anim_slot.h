#pragma once

#include "base/dbtl/rcptr.h"
#include "model/anim/l3d_anim_key.h"
#include "model/anim/l3d_anim_morph.h"

#include <cstdint>

// What one animation holds for one part or bone: its runtime keys and, for
// a part's own slot, its morph sequences.
struct L3D_ANIMINST_MOT {
    L3D_ANIMINST_KEYS keys;
    std::uint32_t morphGroupCount = 0;
    dbtl::rcptr<L3D_ANIMINST_MORPHGROUP> morphGroups;
};
