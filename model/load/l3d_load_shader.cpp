// Reading the shader options of a model file, one class per kind.
#include "base/lerr/lerr.h"
#include "base/pack/lfm_codec.h"
#include "model/data/l3d_objectdata.h"
#include "model/load/l3d_load_fields.h"

namespace {

// Fewest bytes of one stored option: kind, the shortest kind fields (a
// reference and a float), two filters, a byte switch, the value and a block.
constexpr std::uint32_t kMinimumOptionBytes = 4 + 16 + 24 + 1 + 4 + 16;

// Creates the option as its concrete type, stamps its kind and stores it in the holder. It returns
// a reference so the caller can read the kind's own fields. The holder keeps the object alive
// after the local pointer goes.
template <class Option>
Option& Make(dbtl::rcptr<L3D_RENDERER_SHADEROPT>& holder)
{
    dbtl::rcptr<Option> option;
    option.Create();
    option->kind = Option::kKind;
    holder = option;
    return *option;
}

// Reads four floats in one call, in the byte order of the file, which the header asserts matches
// the native order.
void ReadBlock(dbtl::DData& stream, float (&block)[4])
{
    lfmReadData(block, sizeof block, stream);
}

// Reads the three fur floats in one call, in file order.
void ReadFur(dbtl::DData& stream, float (&fur)[3])
{
    lfmReadData(fur, sizeof fur, stream);
}

// Makes the option of a kind and reads the kind's own fields.
dbtl::rcptr<L3D_RENDERER_SHADEROPT> ReadKindFields(std::uint32_t kind, dbtl::DData& stream, const L3DLoadPool& pool)
{
    dbtl::rcptr<L3D_RENDERER_SHADEROPT> holder;
    // Each case reads its fields in the order the file stores them, so reordering any two reads
    // shifts every later field. A kind not listed here goes to lErrFatal.
    switch (kind) {
    case L3D_RENDERER_SHADEROPT_NORMAL::kKind: {
        auto& option = Make<L3D_RENDERER_SHADEROPT_NORMAL>(holder);
        ReadBlock(stream, option.colorA);
        ReadBlock(stream, option.colorB);
        break;
    }
    case L3D_RENDERER_SHADEROPT_HIGHLIGHT::kKind: {
        auto& option = Make<L3D_RENDERER_SHADEROPT_HIGHLIGHT>(holder);
        ReadBlock(stream, option.colorA);
        ReadBlock(stream, option.colorB);
        option.texture = l3dLoadRef(stream, pool);
        option.specular = lfmReadF32(stream);
        break;
    }
    case L3D_RENDERER_SHADEROPT_FURLIGHT::kKind: {
        auto& option = Make<L3D_RENDERER_SHADEROPT_FURLIGHT>(holder);
        ReadBlock(stream, option.colorA);
        ReadBlock(stream, option.colorB);
        option.texture = l3dLoadRef(stream, pool);
        option.specular = lfmReadF32(stream);
        ReadFur(stream, option.fur);
        break;
    }
    case L3D_RENDERER_SHADEROPT_TEXLIGHT::kKind: {
        auto& option = Make<L3D_RENDERER_SHADEROPT_TEXLIGHT>(holder);
        option.texture1 = l3dLoadRef(stream, pool);
        option.value1 = lfmReadF32(stream);
        break;
    }
    case L3D_RENDERER_SHADEROPT_TEXHIGHLIGHT::kKind: {
        auto& option = Make<L3D_RENDERER_SHADEROPT_TEXHIGHLIGHT>(holder);
        option.texture1 = l3dLoadRef(stream, pool);
        option.value1 = lfmReadF32(stream);
        option.texture2 = l3dLoadRef(stream, pool);
        option.value2 = lfmReadF32(stream);
        break;
    }
    case L3D_RENDERER_SHADEROPT_TEXFURLIGHT::kKind: {
        auto& option = Make<L3D_RENDERER_SHADEROPT_TEXFURLIGHT>(holder);
        option.texture1 = l3dLoadRef(stream, pool);
        option.value1 = lfmReadF32(stream);
        option.texture2 = l3dLoadRef(stream, pool);
        option.value2 = lfmReadF32(stream);
        ReadFur(stream, option.fur);
        break;
    }
    default:
        lErrFatal("[L3DObjectData::_LoadShader] 未対応のシェーダタイプ(%d)", kind);
    }
    return holder;
}

} // namespace

void L3DObjectData::_LoadShader(dbtl::DList<L3D_RENDERER_SHADEROPT>& list, dbtl::DData& stream,
                                const L3DLoadPool& pool, std::uint32_t version)
{
    if (version > L3D_OBJDATA_VERSION)
        lErrFatal("[L3DObjectData::_LoadShader] サポートしていないバージョン(%d)", version);
    list.RemoveAll();
    // Each option needs at least 65 bytes, so 10 options require 650 bytes left in the stream or
    // the count is fatal.
    const std::uint32_t count = l3dLoadCount(stream, kMinimumOptionBytes);
    for (std::uint32_t i = 0; i < count; ++i) {
        // The kind word comes first and picks the concrete type. The fields common to all kinds
        // follow after the kind's own fields.
        dbtl::rcptr<L3D_RENDERER_SHADEROPT> option = ReadKindFields(lfmReadU32(stream), stream, pool);
        // Both filters are references into the same pool as the kind's textures, and each is
        // checked against that pool's stored size.
        option->partFilter = l3dLoadRef(stream, pool);
        option->materialFilter = l3dLoadRef(stream, pool);
        // Files up to version 2 store the switch as a byte.
        option->flag = version <= 2 ? (lfmReadU8(stream) != 0 ? 1 : 0) : lfmReadU32(stream);
        option->value = lfmReadF32(stream);
        ReadBlock(stream, option->color);
        list.AddTail(option);
    }
}
