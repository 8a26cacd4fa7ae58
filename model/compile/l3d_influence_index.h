#pragma once

#include "model/data/l3d_partdata.h"

#include <cstdint>
#include <vector>

// One bone influence on a corner.
struct L3D_INFLUENCE {
    std::uint32_t bone; // bone-table position
    float weight;
};

// The weight-map entries of a part indexed by corner once, so that the bone
// influences of a corner come out in the order a scan of every bone's map for
// every corner meets them: by bone-table position, and for one bone in its
// map's entry order. Only weights above the smallest that counts are kept.
// Memory grows with the entries and bones, not with their product, even when
// many bones share one map.
class L3DInfluenceIndex {
public:
    // Weights of 0.001 or less do not count.
    static constexpr float kSmallestWeight = 0.001f;

    explicit L3DInfluenceIndex(const L3DPartData& part);

    // The influences of one corner, into `out` (emptied first).
    void Gather(std::uint32_t group, std::uint32_t corner, std::vector<L3D_INFLUENCE>& out);

private:
    struct Entry {
        std::uint32_t map;
        float weight;
    };
    // A run of one map's entries at the corner being gathered, for one bone.
    struct Run {
        std::uint32_t bone;
        std::uint32_t begin;
        std::uint32_t end;
    };

    std::vector<std::uint32_t> groupStart_;  // first corner slot of each material group
    std::vector<std::uint32_t> cornerStart_; // first entry of each corner slot, and the end
    std::vector<Entry> entries_;             // per corner, by map index, then entry order
    std::vector<std::uint32_t> mapStart_;    // first bone of each map, and the end
    std::vector<std::uint32_t> mapBones_;    // bones using each map, in table order
    std::vector<Run> runs_;
};
