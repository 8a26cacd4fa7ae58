/*
 * Looks up a part's morph maps, bones and weight maps by number or name, and flattens its bone
 * forest into the bone table. The bone table is a pre-order array of pointers, where position + 1
 * is a bone's number. Name lookups compare without case and give an empty reference for a null or
 * empty name. Found elements come from l3dElementAt, so they keep their whole array alive.
 */
#include "model/data/l3d_partdata.h"

#include "base/lerr/lerr.h"
#include "model/data/l3d_element.h"

namespace {

bool IsEmptyName(const char* name)
{
    return !name || name[0] == '\0';
}

dbtl::rcptr<L3D_PARTDATA_BONE> FindBone(const dbtl::rcptr<L3D_PARTDATA_BONE>& bones, std::uint32_t count,
                                        const char* name)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        // A bone is tested before its children, so a parent wins over a same-named descendant, and
        // an earlier sibling's subtree wins over a later sibling.
        if (dbtl::DString::CompareNoCase(bones[i].name, name) == 0)
            return l3dElementAt(bones, i);
        dbtl::rcptr<L3D_PARTDATA_BONE> found = FindBone(bones[i].children, bones[i].childCount, name);
        if (found)
            return found;
    }
    return {};
}

} // namespace

dbtl::rcptr<L3D_PARTDATA_MAP> L3DPartData::GetMmapDataFromNumber(std::uint32_t number) const
{
    if (number == 0)
        return {};
    if (number > morphMapCount)
        lErrFatal("[L3DPartData::GetMmapDataFromNumber] 指定された番号のモーフマップが見つからない");
    return l3dElementAt(morphMaps, number - 1);
}

dbtl::rcptr<L3D_PARTDATA_BONE> L3DPartData::GetBoneDataFromName(const char* name) const
{
    if (IsEmptyName(name))
        return {};
    return FindBone(bones, boneCount, name);
}

dbtl::rcptr<L3D_PARTDATA_MAP> L3DPartData::GetWeightMapFromName(const char* name) const
{
    if (IsEmptyName(name))
        return {};
    // Only the first weight map of a name can be found; a later map with the same name is never
    // returned.
    for (std::uint32_t i = 0; i < weightMapCount; ++i) {
        if (dbtl::DString::CompareNoCase(weightMaps[i].name, name) == 0)
            return l3dElementAt(weightMaps, i);
    }
    return {};
}

dbtl::rcptr<L3D_PARTDATA_MAP> L3DPartData::GetBoneWeightMap(const L3D_PARTDATA_BONE& bone) const
{
    return GetWeightMapFromName(bone.weightMapName);
}

std::uint32_t L3DPartData::_CountBones(const L3D_PARTDATA_BONE* bones, std::uint32_t count)
{
    // Starts from this level's count and adds each child subtree, so two top bones with one child
    // each give 4.
    std::uint32_t total = count;
    for (std::uint32_t i = 0; i < count; ++i)
        total += _CountBones(bones[i].children.Get(), bones[i].childCount);
    return total;
}

void L3DPartData::_ListBones(L3D_PARTDATA_BONE** table, std::uint32_t& next, L3D_PARTDATA_BONE* bones,
                             std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        table[next++] = &bones[i];
        _ListBones(table, next, bones[i].children.Get(), bones[i].childCount);
    }
}

void L3DPartData::_BuildBoneTable()
{
    // The count stays 0 while the table is rebuilt and is set only once every slot is filled by
    // the same pre-order walk.
    boneTableCount = 0;
    const std::uint32_t count = _CountBones(bones.Get(), boneCount);
    boneTable.Alloc(count);
    std::uint32_t next = 0;
    _ListBones(boneTable.Get(), next, bones.Get(), boneCount);
    boneTableCount = count;
}

void L3DPartData::_Release()
{
    // Runtime groups and the bone table go before the material groups and bones they point into.
    runtimeGroups.Release();
    runtimeGroupCount = 0;
    boneTable.Release();
    boneTableCount = 0;
    shaderOpts.RemoveAll();
    bones.Release();
    boneCount = 0;
    morphMaps.Release();
    morphMapCount = 0;
    weightMaps.Release();
    weightMapCount = 0;
    matGroups.Release();
    matGroupCount = 0;
    texcoords.Release();
    texcoordCount = 0;
    colors.Release();
    colorCount = 0;
    pool.Assign("");
    name.Assign("");
}
