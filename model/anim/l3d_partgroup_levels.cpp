/*
 * Splits a part group's entries into attachment levels, breadth-first from the entries without a
 * parent part. Children are matched by the parent record's part pointer, so an entry attached to a
 * part joins under every record of that part on the level above. The depth limit and the per-level
 * record limit turn a cycle or runaway fan-out into a fatal error instead of endless growth.
 */
#include "model/anim/l3d_partgroup_levels.h"

#include "base/lerr/lerr.h"

#include <unordered_map>

namespace {

[[noreturn]] void TooDeep(const L3DPartGroupData& group)
{
    lErrFatal("[L3DPartGroupInstance::_CreateLevel] part group \"%s\" nests too deep or in a cycle",
              group.name.Text());
}

} // namespace

L3DPartGroupLevels l3dPartGroupLevels(L3DPartGroupData& group)
{
    // The entries that hang from each part, in entry order, so that a level
    // costs its own records and not a scan of the group per record.
    std::unordered_map<const L3DPartData*, std::vector<L3DPartInfoData*>> children;
    std::vector<L3D_PARTGROUP_LEVELREC> level;
    std::size_t entryCount = 0;
    auto& list = group.entries;
    for (auto at = list.GetHeadPosition(); at != list.GetEndPosition(); at = list.GetNextPosition(at)) {
        L3DPartInfoData* entry = list.GetAt(at).Get();
        ++entryCount;
        if (entry->parentPart)
            children[entry->parentPart.Get()].push_back(entry);
        else
            level.push_back({entry, L3D_PARTGROUP_LEVELREC::kNoParent});
    }
    // For example, a group of 10 entries allows at most 640 records on one level.
    const std::size_t maxRecords = static_cast<std::size_t>(L3D_PARTGROUP_MAX_FANOUT) * entryCount;

    L3DPartGroupLevels levels;
    while (!level.empty()) {
        // The check comes before the push, so there are never more than L3D_PARTGROUP_MAX_LEVELS
        // levels.
        if (levels.size() == L3D_PARTGROUP_MAX_LEVELS)
            TooDeep(group);
        levels.push_back(std::move(level));
        level.clear();
        // The reference stays valid while `level` fills, because `levels` only grows again on the
        // next turn of the loop.
        const auto& parents = levels.back();
        for (std::uint32_t p = 0; p < parents.size(); ++p) {
            const auto found = children.find(parents[p].entry->part.Get());
            if (found == children.end())
                continue;
            // The test subtracts rather than adds, so it cannot overflow; `level.size()` never
            // exceeds maxRecords at this point.
            if (found->second.size() > maxRecords - level.size())
                TooDeep(group);
            for (L3DPartInfoData* entry : found->second)
                level.push_back({entry, p});
        }
    }
    return levels;
}
