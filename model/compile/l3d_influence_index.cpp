#include "model/compile/l3d_influence_index.h"

namespace {

// Calls visit(corner slot, bone, weight) for every influence that counts, in
// bone-table order and entry order.
template <class Visit>
void ForEachInfluence(const L3DPartData& part, const std::vector<std::uint32_t>& groupStart,
                      const std::vector<const L3D_PARTDATA_MAP*>& maps, Visit visit)
{
    for (std::uint32_t bone = 0; bone < part.boneTableCount; ++bone) {
        const L3D_PARTDATA_MAP* map = maps[bone];
        if (!map)
            continue;
        for (std::uint32_t i = 0; i < map->entryCount; ++i) {
            const L3D_PARTDATA_MAPENTRY& entry = map->entries[i];
            // An entry outside the groups or corners can never match a corner.
            if (entry.matGroup >= part.matGroupCount || entry.corner >= part.matGroups[entry.matGroup].cornerCount ||
                !(entry.a[0] > L3DInfluenceIndex::kSmallestWeight))
                continue;
            visit(groupStart[entry.matGroup] + entry.corner, bone, entry.a[0]);
        }
    }
}

} // namespace

L3DInfluenceIndex::L3DInfluenceIndex(const L3DPartData& part)
{
    groupStart_.resize(part.matGroupCount + 1);
    for (std::uint32_t g = 0; g < part.matGroupCount; ++g)
        groupStart_[g + 1] = groupStart_[g] + part.matGroups[g].cornerCount;
    std::vector<const L3D_PARTDATA_MAP*> maps(part.boneTableCount);
    for (std::uint32_t bone = 0; bone < part.boneTableCount; ++bone)
        maps[bone] = part.GetBoneWeightMap(*part.boneTable[bone]).Get();

    const std::uint32_t corners = groupStart_[part.matGroupCount];
    cornerStart_.assign(corners + 1, 0);
    ForEachInfluence(part, groupStart_, maps,
                     [&](std::uint32_t slot, std::uint32_t, float) { ++cornerStart_[slot + 1]; });
    for (std::uint32_t slot = 0; slot < corners; ++slot)
        cornerStart_[slot + 1] += cornerStart_[slot];
    influences_.resize(cornerStart_[corners]);
    std::vector<std::uint32_t> next(cornerStart_.begin(), cornerStart_.end() - 1);
    ForEachInfluence(part, groupStart_, maps, [&](std::uint32_t slot, std::uint32_t bone, float weight) {
        influences_[next[slot]++] = L3D_INFLUENCE{bone, weight};
    });
}

std::span<const L3D_INFLUENCE> L3DInfluenceIndex::Of(std::uint32_t group, std::uint32_t corner) const
{
    const std::uint32_t slot = groupStart_[group] + corner;
    return std::span<const L3D_INFLUENCE>(influences_.data() + cornerStart_[slot],
                                          cornerStart_[slot + 1] - cornerStart_[slot]);
}
