// Reading a part group record and its entries.
#include "base/lerr/lerr.h"
#include "base/pack/lfm_codec.h"
#include "model/data/l3d_element.h"
#include "model/data/l3d_objectdata.h"
#include "model/data/l3d_partgroupdata.h"
#include "model/load/l3d_load_fields.h"

namespace {

// Fewest bytes of an entry: part, pool, parent part and bone, pivot and an
// empty option list.
constexpr std::uint32_t kMinimumEntryBytes = 4 + 4 + 4 + 4 + 12 + 4;

} // namespace

void L3DPartGroupData::_Load(const dbtl::rcptr<L3DObjectData>& ownerData, dbtl::DData& stream,
                             std::uint32_t version)
{
    if (version > L3D_OBJDATA_VERSION)
        lErrFatal("[L3DPartGroupData::_Load] サポートしていないバージョン(%d)", version);
    owner = ownerData;
    lfmReadString(stream, name);
    entries.RemoveAll();
    const std::uint32_t count = l3dLoadCount(stream, kMinimumEntryBytes);
    dbtl::rcptr<L3DPartInfoData> infos;
    infos.Alloc(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        L3DPartInfoData& info = infos[i];
        // Part numbers resolve against the owner's parts, which Load appends before it reads part
        // groups, so that order must stay.
        info.part = owner->GetPartDataFromNumber(lfmReadU32(stream));
        // Each entry reads its own pool into info.pool, and this entry's shader options resolve
        // their references against that pool.
        const L3DLoadPool pool = l3dLoadPool(stream, info.pool);
        info.parentPart = owner->GetPartDataFromNumber(lfmReadU32(stream));
        // The parent bone is looked up within the parent part read just above, so these two reads
        // must keep their order.
        info.parentBone = owner->GetPartBoneDataFromNumber(info.parentPart, lfmReadU32(stream));
        info.pivot = l3dLoadVec3(stream);
        L3DObjectData::_LoadShader(info.shaderOpts, stream, pool, version);
        entries.AddTail(l3dElementAt(infos, i));
    }
}
