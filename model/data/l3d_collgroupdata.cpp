/*
 * Derives a collision group's on-bones flag from its type, and empties the group on release.
 */
#include "model/data/l3d_collgroupdata.h"

#include "base/lerr/lerr.h"
#include "model/data/l3d_objectdata.h"

void L3DCollGroupData::_SetFlagsFromType()
{
    // Only the on-bones bit changes; other bits stay as they were.
    if (type <= 2)
        flags &= ~L3D_COLLGROUP_ON_BONES;
    else if (type <= 5)
        flags |= L3D_COLLGROUP_ON_BONES;
    else
        lErrFatal("[L3DCollGroupData::_SetFlagsFromType] 認識できない種類(%d)", type);
}

void L3DCollGroupData::_Release()
{
    spheres.RemoveAll();
    second.Assign("");
    name.Assign("");
    owner.Release();
}
