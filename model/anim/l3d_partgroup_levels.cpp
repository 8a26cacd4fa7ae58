#include "model/anim/l3d_partgroup_levels.h"

#include "base/lerr/lerr.h"

namespace {

[[noreturn]] void TooDeep(const L3DPartGroupData& group)
{
    lErrFatal("[L3DPartGroupInstance::_CreateLevel] part group \"%s\" nests too deep or in a cycle",
              group.name.Text());
}

} // namespace

L3DPartGroupLevels l3dPartGroupLevels(L3DPartGroupData& group)
{
    std::vector<L3DPartInfoData*> entries;
    auto& list = group.entries;
    for (auto at = list.GetHeadPosition(); at != list.GetEndPosition(); at = list.GetNextPosition(at))
        entries.push_back(list.GetAt(at).Get());
    const std::size_t maxRecords = static_cast<std::size_t>(L3D_PARTGROUP_MAX_FANOUT) * entries.size();

    L3DPartGroupLevels levels;
    std::vector<L3D_PARTGROUP_LEVELREC> level;
    for (L3DPartInfoData* entry : entries) {
        if (!entry->parentPart)
            level.push_back({entry, L3D_PARTGROUP_LEVELREC::kNoParent});
    }
    while (!level.empty()) {
        if (levels.size() == L3D_PARTGROUP_MAX_LEVELS)
            TooDeep(group);
        levels.push_back(std::move(level));
        level.clear();
        const auto& parents = levels.back();
        for (std::uint32_t p = 0; p < parents.size(); ++p) {
            for (L3DPartInfoData* entry : entries) {
                if (!entry->parentPart || entry->parentPart.Get() != parents[p].entry->part.Get())
                    continue;
                if (level.size() == maxRecords)
                    TooDeep(group);
                level.push_back({entry, p});
            }
        }
    }
    return levels;
}
