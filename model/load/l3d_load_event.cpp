// Reading the animation events of a model file, one class per kind.
#include "base/lerr/lerr.h"
#include "base/pack/lfm_codec.h"
#include "model/data/l3d_objectdata.h"
#include "model/load/l3d_load_fields.h"

namespace {

// Fewest bytes of one stored event: kind, a jump's target and the frame.
constexpr std::uint32_t kMinimumEventBytes = 12;

// Creates an event of the concrete type and stores it in the base-typed holder, which keeps it
// alive. The concrete object is returned so the caller can fill its own fields.
template <class Event>
Event& Make(dbtl::rcptr<L3D_OBJDATA_EVENT>& holder)
{
    dbtl::rcptr<Event> event;
    event.Create();
    holder = event;
    return *event;
}

// The fields read depend on the file version: group from version 9, the alternatives array from
// 13. Part and bone are references resolved through pool. For example, a version-10 file reads
// group and sound but no alternatives.
void ReadSound(L3D_OBJDATA_EVENT_SE& event, dbtl::DData& stream, const L3DLoadPool& pool, std::uint32_t version)
{
    if (version >= 9)
        event.group = lfmReadU32(stream);
    event.sound = lfmReadU32(stream);
    if (version >= 13)
        event.alternativeCount = l3dLoadArray(stream, event.alternatives);
    event.part = l3dLoadRef(stream, pool);
    event.bone = l3dLoadRef(stream, pool);
}

// Version 10 adds trail A, 11 adds trail B and 12 adds the life value. Older files leave these
// fields as the event was created.
void ReadEffect(L3D_OBJDATA_EVENT_EFFECT& event, dbtl::DData& stream, const L3DLoadPool& pool,
                std::uint32_t version)
{
    event.effect = lfmReadU32(stream);
    event.followPart = l3dLoadRef(stream, pool);
    event.followBone = l3dLoadRef(stream, pool);
    event.position = l3dLoadVec3(stream);
    event.rotation = l3dLoadQuat(stream);
    event.scale = l3dLoadVec3(stream);
    event.extra = l3dLoadRef(stream, pool);
    if (version >= 10) {
        event.trailAPart = l3dLoadRef(stream, pool);
        event.trailABone = l3dLoadRef(stream, pool);
    }
    if (version >= 11) {
        event.trailBPart = l3dLoadRef(stream, pool);
        event.trailBBone = l3dLoadRef(stream, pool);
    }
    if (version >= 12)
        event.life = lfmReadU32(stream);
}

// Reads a fixed layout with no version checks, so the read order must match the file byte for
// byte.
void ReadTexAnim(L3D_OBJDATA_EVENT_TEXANIM& event, dbtl::DData& stream, const L3DLoadPool& pool)
{
    event.part = l3dLoadRef(stream, pool);
    event.material = l3dLoadRef(stream, pool);
    L3D_TEXANIM_PARAMS& params = event.params;
    params.waveOn = lfmReadU8(stream);
    params.waveAmplitudeU = lfmReadF32(stream);
    params.waveAmplitudeV = lfmReadF32(stream);
    params.waveScaledByHeight = lfmReadU8(stream);
    params.heightOriginU = lfmReadF32(stream);
    params.heightOriginV = lfmReadF32(stream);
    params.wavePeriodU = lfmReadU32(stream);
    params.wavePeriodV = lfmReadU32(stream);
    params.scrollOn = lfmReadU8(stream);
    params.scrollStepU = lfmReadF32(stream);
    params.scrollStepV = lfmReadF32(stream);
    params.scrollLimitU = lfmReadF32(stream);
    params.scrollLimitV = lfmReadF32(stream);
}

// Makes the event of a kind and reads the kind's own fields.
dbtl::rcptr<L3D_OBJDATA_EVENT> ReadKindFields(std::uint32_t kind, dbtl::DData& stream, const L3DLoadPool& pool,
                                              std::uint32_t version)
{
    dbtl::rcptr<L3D_OBJDATA_EVENT> holder;
    // The kinds with named constants get their own classes; stored kinds 2 and 3 both read as an
    // effect event.
    switch (kind) {
    case L3D_OBJDATA_EVENT_TEXSET::kKind: {
        auto& event = Make<L3D_OBJDATA_EVENT_TEXSET>(holder);
        event.areaA = l3dLoadRef(stream, pool);
        event.areaB = l3dLoadRef(stream, pool);
        break;
    }
    case L3D_OBJDATA_EVENT_SE::kKind:
        ReadSound(Make<L3D_OBJDATA_EVENT_SE>(holder), stream, pool, version);
        break;
    case 2:
    case 3:
        ReadEffect(Make<L3D_OBJDATA_EVENT_EFFECT>(holder), stream, pool, version);
        break;
    case L3D_OBJDATA_EVENT_SETCOLL::kKind: {
        auto& event = Make<L3D_OBJDATA_EVENT_SETCOLL>(holder);
        event.group = l3dLoadRef(stream, pool);
        event.switchBits = lfmReadU32(stream);
        break;
    }
    case L3D_OBJDATA_EVENT_GOFRAME::kKind:
        Make<L3D_OBJDATA_EVENT_GOFRAME>(holder).target = lfmReadU32(stream);
        break;
    case L3D_OBJDATA_EVENT_TEXANIM::kKind:
        ReadTexAnim(Make<L3D_OBJDATA_EVENT_TEXANIM>(holder), stream, pool);
        break;
    // An unknown kind is fatal, because its field layout, and so where the next event starts,
    // cannot be known.
    default:
        lErrFatal("[L3DObjectData::_LoadEvent] 未対応のイベントタイプ(%d)", kind);
    }
    // The kind is set after the switch, so an effect event keeps whether it was stored as 2 or 3.
    holder->kind = kind;
    return holder;
}

} // namespace

// Each stored event is its kind, then the kind's own fields, then its frame. The frame is
// therefore read only after ReadKindFields returns. The list is emptied first, so a reload
// replaces the earlier events rather than adding to them.
void L3DObjectData::_LoadEvent(dbtl::DList<L3D_OBJDATA_EVENT>& list, dbtl::DData& stream, const L3DLoadPool& pool,
                               std::uint32_t version)
{
    if (version > L3D_OBJDATA_VERSION)
        lErrFatal("[L3DObjectData::_LoadEvent] サポートしていないバージョン(%d)", version);
    list.RemoveAll();
    // The count is checked against the bytes left at 12 bytes per event, the fewest one event can
    // take.
    const std::uint32_t count = l3dLoadCount(stream, kMinimumEventBytes);
    for (std::uint32_t i = 0; i < count; ++i) {
        dbtl::rcptr<L3D_OBJDATA_EVENT> event = ReadKindFields(lfmReadU32(stream), stream, pool, version);
        event->frame = lfmReadU32(stream);
        list.AddTail(event);
    }
}
