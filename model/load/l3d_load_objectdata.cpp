// Reading a model file: its header and the counted lists of its records.
#include "base/lerr/lerr.h"
#include "base/pack/lfm_codec.h"
#include "model/data/l3d_element.h"
#include "model/data/l3d_objectdata.h"
#include "model/load/l3d_load_arena.h"
#include "model/load/l3d_load_fields.h"

#include <new>
#include <type_traits>

namespace {

// Fewest bytes of a part (two texts and seven counts), a part group (a text
// and a count), a collision group (two texts, type, flags and a count) and
// an animation (two texts, four words and four counts).
constexpr std::uint32_t kMinimumPartBytes = 36;
constexpr std::uint32_t kMinimumPartGroupBytes = 8;
constexpr std::uint32_t kMinimumCollGroupBytes = 20;
constexpr std::uint32_t kMinimumAnimBytes = 40;

} // namespace

// Counts are checked against the bytes left, but a record can take more
// memory than its bytes: a file that wants more than there is cannot be
// read, and says so like a damaged one.
void L3DObjectData::Load(dbtl::DData& stream)
{
    try {
        L3DLoadArena arena(stream);
        if (lfmReadU32(stream) != L3D_OBJDATA_MAGIC)
            lErrFatal("[L3DObjectData::Load] ファイル \"%s\" の形式がおかしい", stream.GetName());
        const std::uint32_t version = lfmReadU32(stream);
        if (version > L3D_OBJDATA_VERSION)
            lErrFatal("[L3DObjectData::Load] ファイル \"%s\" はサポートしていないバージョン(%d)", stream.GetName(),
                      version);
        lfmReadString(stream, name);
        const L3DLoadPool modelPool = l3dLoadPool(stream, pool);
        if (version == 0)
            lfmReadU32(stream);
        _LoadShader(shaderOpts, stream, modelPool, version);
        _LoadTexArea(version, texAreas, stream, modelPool);
        _LoadEvent(events, stream, modelPool, version);
        _LoadRecords(parts, stream, version, kMinimumPartBytes);
        _LoadRecords(partGroups, stream, version, kMinimumPartGroupBytes);
        if (version >= 4)
            _LoadRecords(collGroups, stream, version, kMinimumCollGroupBytes);
        else
            collGroups.RemoveAll();
        _SkipLegacyBlocks(stream, version);
        _LoadRecords(anims, stream, version, kMinimumAnimBytes);
    } catch (const std::bad_alloc&) {
        l3dLoadDamaged(stream);
    }
}

// Reads a counted list of records into one array; each record is appended
// once it is complete, so later records resolve numbers against it.
template <class Record>
void L3DObjectData::_LoadRecords(dbtl::DList<Record>& list, dbtl::DData& stream, std::uint32_t version,
                                 std::uint32_t minimumBytes)
{
    list.RemoveAll();
    const std::uint32_t count = l3dLoadCount(stream, minimumBytes);
    dbtl::rcptr<Record> records;
    records.Alloc(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        if constexpr (std::is_same_v<Record, L3DPartData>)
            records[i]._Load(stream, version);
        else
            records[i]._Load(dbtl::rcptr<L3DObjectData>::Unowned(this), stream, version);
        list.AddTail(l3dElementAt(records, i));
    }
}
