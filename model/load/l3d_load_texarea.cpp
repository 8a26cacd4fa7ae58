// Reading the texture areas of a model file.
#include "base/lerr/lerr.h"
#include "base/pack/lfm_codec.h"
#include "model/data/l3d_element.h"
#include "model/data/l3d_objectdata.h"
#include "model/load/l3d_load_fields.h"

namespace {

// An area has a fixed size of four 12-byte references and four floats, 64 bytes in all, so the
// count check here is exact rather than a minimum.
constexpr std::uint32_t kAreaBytes = 4 * 12 + 4 * 4;

} // namespace

void L3DObjectData::_LoadTexArea(std::uint32_t version, dbtl::DList<L3D_OBJDATA_TEXAREA>& list, dbtl::DData& stream,
                                 const L3DLoadPool& pool)
{
    if (version > L3D_OBJDATA_VERSION)
        lErrFatal("[L3DObjectData::_LoadTexArea] サポートしていないバージョン(%d)", version);
    list.RemoveAll();
    const std::uint32_t count = l3dLoadCount(stream, kAreaBytes);
    // All areas live in one array, and each list entry added below refers to element i of it.
    dbtl::rcptr<L3D_OBJDATA_TEXAREA> areas;
    areas.Alloc(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        L3D_OBJDATA_TEXAREA& area = areas[i];
        // All four references resolve against the model pool that Load passes in; one reaching
        // past the pool is fatal.
        area.name = l3dLoadRef(stream, pool);
        area.part = l3dLoadRef(stream, pool);
        area.material = l3dLoadRef(stream, pool);
        area.texture = l3dLoadRef(stream, pool);
        area.originU = lfmReadF32(stream);
        area.originV = lfmReadF32(stream);
        area.width = lfmReadF32(stream);
        area.height = lfmReadF32(stream);
        list.AddTail(l3dElementAt(areas, i));
    }
}
