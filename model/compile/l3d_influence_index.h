#pragma once

#include "model/data/l3d_partdata.h"

#include <cstdint>
#include <span>
#include <vector>

// The bone influences of every corner of a part, gathered in one pass over
// the weight maps: per corner, in bone-table order, and for one bone in its
// weight map's entry order, which is the order a scan of every bone's map
// for every corner meets them. Only weights above the smallest that counts
// are kept.
struct L3D_INFLUENCE {
    std::uint32_t bone; // bone-table position
    float weight;
};

class L3DInfluenceIndex {
public:
    // Weights of 0.001 or less do not count.
    static constexpr float kSmallestWeight = 0.001f;

    explicit L3DInfluenceIndex(const L3DPartData& part);

    std::span<const L3D_INFLUENCE> Of(std::uint32_t group, std::uint32_t corner) const;

private:
    std::vector<std::uint32_t> groupStart_;  // first corner slot of each material group
    std::vector<std::uint32_t> cornerStart_; // first influence of each corner slot, and the end
    std::vector<L3D_INFLUENCE> influences_;
};
