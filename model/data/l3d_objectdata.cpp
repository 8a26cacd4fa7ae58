/*
 * Resolves a model file's 1-based numbers and names into counted references to the model's parts,
 * part groups and bones. It also turns raw part or animation pointers back into the lists' own
 * references. Number 0 gives an empty reference, and a number past the end goes to lErrFatal. Bone
 * numbers follow a pre-order walk of a part's bone forest, the same order as the part's bone
 * table.
 */
#include "model/data/l3d_objectdata.h"

#include "base/lerr/lerr.h"
#include "model/data/l3d_element.h"

namespace {

// Element `number` (1-based) of a list, or an empty reference when the list
// is shorter.
template <class T>
dbtl::rcptr<T> NthElement(dbtl::DList<T>& list, std::uint32_t number)
{
    for (auto at = list.GetHeadPosition(); at != list.GetEndPosition(); at = list.GetNextPosition(at)) {
        // Decrementing before the test makes number 1 the head: for number 3, the counter reaches
        // 0 on the third element.
        if (--number == 0)
            return list.GetAt(at);
    }
    return {};
}

// Matches by address, so a raw pointer becomes the list's own counted reference; an address not in
// the list gives an empty one.
template <class T>
dbtl::rcptr<T> ListReference(dbtl::DList<T>& list, const T* element)
{
    for (auto at = list.GetHeadPosition(); at != list.GetEndPosition(); at = list.GetNextPosition(at)) {
        if (list.GetAt(at).Get() == element)
            return list.GetAt(at);
    }
    return {};
}

// The bone that a pre-order walk reaches when `remaining` counts down to 1.
dbtl::rcptr<L3D_PARTDATA_BONE> BoneInPreOrder(const dbtl::rcptr<L3D_PARTDATA_BONE>& bones, std::uint32_t count,
                                              std::uint32_t& remaining)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        // Each bone visited before its children takes one off `remaining`. With a top bone A
        // holding children B and C, A is 1, B is 2 and number 3 returns C.
        if (remaining == 1)
            return l3dElementAt(bones, i);
        --remaining;
        // `remaining` goes by reference, so the count used up inside a subtree carries over to the
        // next sibling.
        dbtl::rcptr<L3D_PARTDATA_BONE> found = BoneInPreOrder(bones[i].children, bones[i].childCount, remaining);
        if (found)
            return found;
    }
    return {};
}

} // namespace

dbtl::rcptr<L3DPartData> L3DObjectData::GetPartDataFromNumber(std::uint32_t number)
{
    if (number == 0)
        return {};
    dbtl::rcptr<L3DPartData> part = NthElement(parts, number);
    if (!part)
        lErrFatal("[L3DObjectData::GetPartDataFromNumber] 指定された番号のパーツは存在しない");
    return part;
}

dbtl::rcptr<L3DPartGroupData> L3DObjectData::GetPartGroupDataFromNumber(std::uint32_t number)
{
    if (number == 0)
        return {};
    dbtl::rcptr<L3DPartGroupData> group = NthElement(partGroups, number);
    if (!group)
        lErrFatal("[L3DObjectData::GetPartGroupDataFromNumber] 指定された番号のパーツグループは存在しない");
    return group;
}

dbtl::rcptr<L3D_PARTDATA_BONE> L3DObjectData::GetPartBoneDataFromNumber(const dbtl::rcptr<L3DPartData>& part,
                                                                       std::uint32_t number)
{
    if (!part || number == 0)
        return {};
    std::uint32_t remaining = number;
    dbtl::rcptr<L3D_PARTDATA_BONE> bone = BoneInPreOrder(part->bones, part->boneCount, remaining);
    if (!bone)
        lErrFatal("[L3DObjectData::GetPartBoneDataFromNumber] 指定された番号のボーンは存在しない");
    return bone;
}

dbtl::rcptr<L3DPartData> L3DObjectData::GetPartDataFromName(const char* text)
{
    for (auto at = parts.GetHeadPosition(); at != parts.GetEndPosition(); at = parts.GetNextPosition(at)) {
        dbtl::rcptr<L3DPartData> part = parts.GetAt(at);
        // Names compare without case. The first part in list order wins when two match, and no
        // match gives an empty reference rather than a fatal error.
        if (dbtl::DString::CompareNoCase(part->name.Text(), text) == 0)
            return part;
    }
    return {};
}

dbtl::rcptr<L3DPartData> L3DObjectData::GetValidPartData(const L3DPartData* part)
{
    dbtl::rcptr<L3DPartData> found = ListReference(parts, part);
    if (!found)
        lErrFatal("[L3DObjectData::GetValidPartData] 有効なパーツが見つかりませんでした");
    return found;
}

dbtl::rcptr<L3DAnimData> L3DObjectData::GetValidAnimData(const L3DAnimData* anim)
{
    dbtl::rcptr<L3DAnimData> found = ListReference(anims, anim);
    if (!found)
        lErrFatal("[L3DObjectData::GetValidAnimData] 有効なアニメが見つかりませんでした");
    return found;
}

void L3DObjectData::_Release()
{
    // The lists are emptied before the pool string that their names point into.
    events.RemoveAll();
    texAreas.RemoveAll();
    shaderOpts.RemoveAll();
    anims.RemoveAll();
    collGroups.RemoveAll();
    partGroups.RemoveAll();
    parts.RemoveAll();
    pool.Assign("");
    name.Assign("");
}
