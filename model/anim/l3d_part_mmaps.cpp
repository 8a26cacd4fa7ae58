/*
 * Creates a part instance's morph map instances from the part data, and finds one again by its
 * data map. Each entry points at its data entry and at the vertex it drives inside a material
 * group's private copy. Those copies therefore have to outlive the maps and keep their addresses.
 */
#include "model/anim/l3d_part_mmaps.h"

#include "base/lerr/lerr.h"

dbtl::rcptr<L3D_PARTINST_MMAP> l3dCreateMorphMaps(const L3DPartData& part, const L3D_VERTEX_SPAN* groups,
                                                  std::uint32_t groupCount)
{
    dbtl::rcptr<L3D_PARTINST_MMAP> maps;
    if (part.morphMapCount == 0)
        return maps;
    // There is one instance per data map, in the same order, so instance i matches morphMaps[i].
    maps.Alloc(part.morphMapCount);
    for (std::uint32_t i = 0; i < part.morphMapCount; ++i) {
        L3D_PARTINST_MMAP& instance = maps[i];
        const L3D_PARTDATA_MAP& map = part.morphMaps[i];
        // The byte offset selects element i, and the reference shares ownership of the whole data
        // map array.
        instance.map = part.morphMaps.CopyOffset(static_cast<std::ptrdiff_t>(i * sizeof(L3D_PARTDATA_MAP)));
        instance.entries.Alloc(map.entryCount);
        for (std::uint32_t j = 0; j < map.entryCount; ++j) {
            const L3D_PARTDATA_MAPENTRY& target = map.entries[j];
            // Runtime groups may come from the file; their copies are
            // checked here rather than trusted to match the corners.
            if (target.matGroup >= groupCount || target.corner >= groups[target.matGroup].count)
                lErrFatal("[L3DPartInstance::_Create] morph map %u entry %u names vertex %u of group %u, which "
                          "the part does not have",
                          i + 1, j, target.corner, target.matGroup);
            // The pointer targets the vertex in the group's copy, not the source data. The last
            // two members start value-initialised.
            instance.entries[j] =
                L3D_PARTINST_MMAPENTRY{&target, &groups[target.matGroup].vertices[target.corner], {}, {}};
        }
        instance.entryCount = map.entryCount;
    }
    return maps;
}

dbtl::rcptr<L3D_PARTINST_MMAP> l3dFindMorphMap(const dbtl::rcptr<L3D_PARTINST_MMAP>& maps, std::uint32_t count,
                                               const dbtl::rcptr<L3D_PARTDATA_MAP>& map)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        // Maps are compared by the data map's address, so an equal map from another part never
        // matches.
        if (maps[i].map.Get() == map.Get())
            return maps.CopyOffset(static_cast<std::ptrdiff_t>(i * sizeof(L3D_PARTINST_MMAP)));
    }
    lErrFatal("[L3DPartInstance::GetMMap] 指定されたモーフマップがない");
}
