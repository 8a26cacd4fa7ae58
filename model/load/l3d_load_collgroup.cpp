// Reading a collision group record: its type, flags and spheres.
#include "base/lerr/lerr.h"
#include "base/pack/lfm_codec.h"
#include "model/data/l3d_collgroupdata.h"
#include "model/data/l3d_element.h"
#include "model/data/l3d_objectdata.h"
#include "model/load/l3d_load_fields.h"

namespace {

// Part, bone, centre and radius (versions 5 and 6 store 12 bytes in place of
// the radius).
constexpr std::uint32_t kMinimumSphereBytes = 4 + 4 + 12 + 4;
constexpr std::uint32_t kDroppedRadiusBytes = 12;

// A stored type 6 reads as type 0.
constexpr std::uint32_t kStoredTypeZero = 6;

} // namespace

void L3DCollGroupData::_Load(const dbtl::rcptr<L3DObjectData>& ownerData, dbtl::DData& stream,
                             std::uint32_t version)
{
    if (version > L3D_OBJDATA_VERSION || version < 4)
        lErrFatal("[L3DCollGroupData::_Load] サポートしていないバージョン(%d)", version);
    owner = ownerData;
    lfmReadString(stream, name);
    lfmReadString(stream, second);
    type = lfmReadU32(stream);
    if (type == kStoredTypeZero)
        type = 0;
    flags = lfmReadU32(stream) & ~L3D_COLLGROUP_ON_BONES;
    _SetFlagsFromType();
    spheres.RemoveAll();
    const std::uint32_t count = l3dLoadCount(stream, kMinimumSphereBytes);
    dbtl::rcptr<L3D_COLLDATA_SPHERE> array;
    array.Alloc(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        L3D_COLLDATA_SPHERE& sphere = array[i];
        sphere.part = owner->GetPartDataFromNumber(lfmReadU32(stream));
        sphere.bone = owner->GetPartBoneDataFromNumber(sphere.part, lfmReadU32(stream));
        sphere.centre = l3dLoadVec3(stream);
        // Versions 5 and 6 keep no radius: such spheres get 0.
        if (version == 5 || version == 6)
            l3dLoadSkip(stream, kDroppedRadiusBytes);
        else
            sphere.radius = lfmReadF32(stream);
        spheres.AddTail(l3dElementAt(array, i));
    }
}
