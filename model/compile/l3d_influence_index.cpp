#include "model/compile/l3d_influence_index.h"

#include <algorithm>

namespace {

// Turns counts at [i + 1] into start offsets at [i]; [size - 1] ends up as
// the total.
void CountsToStarts(std::vector<std::uint32_t>& starts)
{
    for (std::size_t i = 1; i < starts.size(); ++i)
        starts[i] += starts[i - 1];
}

} // namespace

L3DInfluenceIndex::L3DInfluenceIndex(const L3DPartData& part)
{
    groupStart_.resize(part.matGroupCount + 1);
    for (std::uint32_t g = 0; g < part.matGroupCount; ++g)
        groupStart_[g + 1] = groupStart_[g] + part.matGroups[g].cornerCount;

    // Which bones use each weight map (the first of its name).
    std::vector<std::uint32_t> mapOfBone(part.boneTableCount, part.weightMapCount);
    mapStart_.assign(part.weightMapCount + 1, 0);
    for (std::uint32_t bone = 0; bone < part.boneTableCount; ++bone) {
        const L3D_PARTDATA_MAP* map = part.GetBoneWeightMap(*part.boneTable[bone]).Get();
        if (!map)
            continue;
        mapOfBone[bone] = static_cast<std::uint32_t>(map - part.weightMaps.Get());
        ++mapStart_[mapOfBone[bone] + 1];
    }
    CountsToStarts(mapStart_);
    mapBones_.resize(mapStart_.back());
    std::vector<std::uint32_t> nextBone(mapStart_.begin(), mapStart_.end() - 1);
    for (std::uint32_t bone = 0; bone < part.boneTableCount; ++bone) {
        if (mapOfBone[bone] != part.weightMapCount)
            mapBones_[nextBone[mapOfBone[bone]]++] = bone;
    }

    // The entries that count, of maps some bone uses, bucketed by corner. An
    // entry outside the groups or corners can never match a corner.
    const auto visit = [&](auto&& use) {
        for (std::uint32_t m = 0; m < part.weightMapCount; ++m) {
            if (mapStart_[m] == mapStart_[m + 1])
                continue;
            const L3D_PARTDATA_MAP& map = part.weightMaps[m];
            for (std::uint32_t i = 0; i < map.entryCount; ++i) {
                const L3D_PARTDATA_MAPENTRY& entry = map.entries[i];
                if (entry.matGroup < part.matGroupCount && entry.corner < part.matGroups[entry.matGroup].cornerCount &&
                    entry.a[0] > kSmallestWeight)
                    use(groupStart_[entry.matGroup] + entry.corner, Entry{m, entry.a[0]});
            }
        }
    };
    cornerStart_.assign(groupStart_.back() + 1, 0);
    visit([&](std::uint32_t slot, Entry) { ++cornerStart_[slot + 1]; });
    CountsToStarts(cornerStart_);
    entries_.resize(cornerStart_.back());
    std::vector<std::uint32_t> nextEntry(cornerStart_.begin(), cornerStart_.end() - 1);
    visit([&](std::uint32_t slot, Entry entry) { entries_[nextEntry[slot]++] = entry; });
}

void L3DInfluenceIndex::Gather(std::uint32_t group, std::uint32_t corner, std::vector<L3D_INFLUENCE>& out)
{
    out.clear();
    runs_.clear();
    const std::uint32_t slot = groupStart_[group] + corner;
    const std::uint32_t end = cornerStart_[slot + 1];
    // Each map's entries at this corner form one run, repeated for every bone
    // that uses the map.
    for (std::uint32_t begin = cornerStart_[slot]; begin != end;) {
        const std::uint32_t map = entries_[begin].map;
        std::uint32_t stop = begin;
        while (stop != end && entries_[stop].map == map)
            ++stop;
        for (std::uint32_t i = mapStart_[map]; i < mapStart_[map + 1]; ++i)
            runs_.push_back(Run{mapBones_[i], begin, stop});
        begin = stop;
    }
    std::sort(runs_.begin(), runs_.end(), [](const Run& a, const Run& b) { return a.bone < b.bone; });
    for (const Run& run : runs_) {
        for (std::uint32_t i = run.begin; i < run.end; ++i)
            out.push_back(L3D_INFLUENCE{run.bone, entries_[i].weight});
    }
}
