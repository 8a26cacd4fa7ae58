/*
 * Finds a part's entry in a part group by walking the entry list in order, and empties groups and
 * entries so they give up their counted references.
 */
#include "model/data/l3d_partgroupdata.h"

#include "base/lerr/lerr.h"
#include "model/data/l3d_objectdata.h"

dbtl::rcptr<L3DPartInfoData> L3DPartGroupData::GetInfo(const dbtl::rcptr<L3DPartData>& part)
{
    for (auto at = entries.GetHeadPosition(); at != entries.GetEndPosition(); at = entries.GetNextPosition(at)) {
        dbtl::rcptr<L3DPartInfoData> entry = entries.GetAt(at);
        // Compares the held references, not the parts' contents; with two entries for one part,
        // the first in list order is returned.
        if (entry->part == part)
            return entry;
    }
    lErrFatal("[L3DPartGroupData::GetInfo] 指定されたパーツは存在しない");
}

void L3DPartGroupData::_Release()
{
    entries.RemoveAll();
    name.Assign("");
    owner.Release();
}

void L3DPartInfoData::_Release()
{
    shaderOpts.RemoveAll();
    parentBone.Release();
    parentPart.Release();
    pool.Assign("");
    part.Release();
}
