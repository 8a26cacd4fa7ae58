#pragma once

#include "model/data/l3d_partgroupdata.h"

#include <cstdint>
#include <vector>

// One record of a part-group level: the entry it places and the record of
// the previous level it hangs from (kNoParent at the root level).
struct L3D_PARTGROUP_LEVELREC {
    static constexpr std::uint32_t kNoParent = 0xFFFFFFFFu;
    L3DPartInfoData* entry;
    std::uint32_t parent;
};

using L3DPartGroupLevels = std::vector<std::vector<L3D_PARTGROUP_LEVELREC>>;

// Most levels a part group may have, and most records a level may have per
// entry of the group: attachment trees of real models are shallow, and a
// cycle in the data would otherwise add levels without end.
constexpr std::uint32_t L3D_PARTGROUP_MAX_LEVELS = 64;
constexpr std::uint32_t L3D_PARTGROUP_MAX_FANOUT = 64;

// The generations of the group's attachment tree, root first; each level's
// records follow the previous level's records in order, and within one
// parent the entries in entry order. Fatal beyond the limits.
L3DPartGroupLevels l3dPartGroupLevels(L3DPartGroupData& group);
