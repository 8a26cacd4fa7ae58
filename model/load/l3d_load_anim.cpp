// Reading an animation record: its tracks of keys and its morph groups.
#include "base/lerr/lerr.h"
#include "base/pack/lfm_codec.h"
#include "model/data/l3d_animdata.h"
#include "model/data/l3d_element.h"
#include "model/data/l3d_objectdata.h"
#include "model/load/l3d_load_fields.h"

namespace {

// Fewest bytes of a track (part, bone and two counts), a morph group (a text
// and a count) and a morph (frame and map).
constexpr std::uint32_t kMinimumTrackBytes = 16;
constexpr std::uint32_t kMinimumMorphGroupBytes = 8;
constexpr std::uint32_t kMorphBytes = 8;

// What a track without a part resolves morph-map numbers against: no maps,
// so any number but 0 names nothing.
const L3DPartData& NoPart()
{
    static const L3DPartData none;
    return none;
}

} // namespace

void L3DAnimData::_Load(const dbtl::rcptr<L3DObjectData>& ownerData, dbtl::DData& stream, std::uint32_t version)
{
    if (version > L3D_OBJDATA_VERSION)
        lErrFatal("[L3DAnimData::_Load] サポートしていないバージョン(%d)", version);
    owner = ownerData;
    lfmReadString(stream, name);
    const L3DLoadPool animPool = l3dLoadPool(stream, pool);
    flags = lfmReadU32(stream) & ~L3D_ANIM_LOADER_CLEARED;
    endFrame = lfmReadU32(stream);
    loopFrame = lfmReadU32(stream);
    partGroup = owner->GetPartGroupDataFromNumber(lfmReadU32(stream));
    L3DObjectData::_LoadShader(shaderOpts, stream, animPool, version);
    L3DObjectData::_LoadTexArea(version, texAreas, stream, animPool);
    L3DObjectData::_LoadEvent(events, stream, animPool, version);
    tracks.RemoveAll();
    const std::uint32_t count = l3dLoadCount(stream, kMinimumTrackBytes);
    dbtl::rcptr<L3D_ANIMDATA_MOT> array;
    array.Alloc(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        tracks.AddTail(l3dElementAt(array, i));
        _LoadTrack(array[i], stream);
    }
}

void L3DAnimData::_LoadTrack(L3D_ANIMDATA_MOT& track, dbtl::DData& stream)
{
    track.part = owner->GetPartDataFromNumber(lfmReadU32(stream));
    track.bone = owner->GetPartBoneDataFromNumber(track.part, lfmReadU32(stream));
    dbtl::rcptr<L3D_ANIMDATA_KEY> keys;
    const std::uint32_t keyCount = l3dLoadArray(stream, keys);
    for (std::uint32_t i = 0; i < keyCount; ++i)
        track.keys.AddTail(l3dElementAt(keys, i));
    const std::uint32_t groupCount = l3dLoadCount(stream, kMinimumMorphGroupBytes);
    const L3DPartData& part = track.part ? *track.part : NoPart();
    dbtl::rcptr<L3D_ANIMDATA_MORPHGROUP> groups;
    groups.Alloc(groupCount);
    for (std::uint32_t i = 0; i < groupCount; ++i) {
        L3D_ANIMDATA_MORPHGROUP& group = groups[i];
        lfmReadString(stream, group.name);
        const std::uint32_t morphCount = l3dLoadCount(stream, kMorphBytes);
        dbtl::rcptr<L3D_ANIMDATA_MORPH> morphs;
        morphs.Alloc(morphCount);
        for (std::uint32_t j = 0; j < morphCount; ++j) {
            morphs[j].frame = lfmReadU32(stream);
            morphs[j].map = part.GetMmapDataFromNumber(lfmReadU32(stream));
            group.morphs.AddTail(l3dElementAt(morphs, j));
        }
        track.morphGroups.AddTail(l3dElementAt(groups, i));
    }
}
