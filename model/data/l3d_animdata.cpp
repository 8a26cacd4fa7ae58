/*
 * Finds an animation's track for a part and bone by scanning the track list. On release, it
 * empties the animation's lists, strings and owner reference.
 */
#include "model/data/l3d_animdata.h"

#include "base/lerr/lerr.h"
#include "model/data/l3d_objectdata.h"

dbtl::rcptr<L3D_ANIMDATA_MOT> L3DAnimData::GetMotion(const dbtl::rcptr<L3DPartData>& part,
                                                     const dbtl::rcptr<L3D_PARTDATA_BONE>& bone)
{
    // The first matching track in list order is returned, so a later duplicate track is never
    // reached.
    for (auto at = tracks.GetHeadPosition(); at != tracks.GetEndPosition(); at = tracks.GetNextPosition(at)) {
        dbtl::rcptr<L3D_ANIMDATA_MOT> track = tracks.GetAt(at);
        if (track->part == part && track->bone == bone)
            return track;
    }
    lErrFatal("[L3DAnimData::GetMotion] 指定されたモーションは無い");
}

void L3DAnimData::_Release()
{
    events.RemoveAll();
    texAreas.RemoveAll();
    shaderOpts.RemoveAll();
    tracks.RemoveAll();
    partGroup.Release();
    pool.Assign("");
    name.Assign("");
    owner.Release();
}
