// l3do tool: a model's runtime groups replaced by what the engine's compilation makes of its parts.

#include "tools/l3do/l3do_compile.h"

#include "base/dbtl/ddata.h"
#include "model/data/l3d_objectdata.h"
#include "tools/l3do/l3do_writer.h"

#include <cstring>

namespace tools::l3do {

namespace {

// Turns one compiled engine group back into the description form, with matGroup set to the group's
// 0-based position. Vertices are copied field by field, and the weights and bone indices are
// copied as raw bytes sized by the engine's arrays.
RuntimeGroup Describe(const L3D_PARTDATA_RUNTIMEGROUP& group, std::uint32_t index)
{
    RuntimeGroup described;
    described.matGroup = index;
    for (std::uint32_t i = 0; i < group.vertexCount; ++i) {
        const L3D_RENDERER_VERTEX& v = group.vertices[i];
        Vertex vertex;
        vertex.position = {v.position.x, v.position.y, v.position.z};
        std::memcpy(vertex.weights.data(), v.weights, sizeof v.weights);
        std::memcpy(vertex.bones.data(), v.bones, sizeof v.bones);
        vertex.normal = {v.normal.x, v.normal.y, v.normal.z};
        vertex.color = v.color;
        vertex.u = v.u;
        vertex.v = v.v;
        described.vertices.push_back(vertex);
    }
    described.maxBlend = group.maxBlend;
    // Index data is copied verbatim as indexSize bytes, not converted into indices.
    described.indexBytes.assign(group.indexData.Get(), group.indexData.Get() + group.indexSize);
    described.primitiveType = group.primitiveType;
    described.primitiveCount = group.primitiveCount;
    described.palette.assign(group.palette.Get(), group.palette.Get() + group.paletteCount);
    return described;
}

} // namespace

// Clears every part's runtime groups first, so the file written at the latest version carries
// none. It then loads that file from memory through the engine's reader. Loaded parts are paired
// with model.parts by position, in step.
void CompileRuntimeGroups(Model& model, const char* name)
{
    for (Part& part : model.parts)
        part.runtimeGroups.clear();
    const std::string file = WriteModel(model, kLatestVersion);
    dbtl::rcptr<unsigned char> block;
    // The stream reads from a counted block that holds a copy of the serialized bytes.
    block.Alloc(file.size());
    std::memcpy(block.Get(), file.data(), file.size());
    dbtl::DData stream;
    stream.OpenMemory(name, block, static_cast<std::int64_t>(file.size()), dbtl::DData::kRead);
    dbtl::rcptr<L3DObjectData> data;
    data.Create();
    data->Load(stream);
    auto at = data->parts.GetHeadPosition();
    for (Part& part : model.parts) {
        L3DPartData& loaded = *data->parts.GetAt(at);
        at = data->parts.GetNextPosition(at);
        // A part with no material groups is skipped and keeps an empty runtime group list.
        if (loaded.matGroupCount == 0)
            continue;
        loaded.CompileRuntime();
        for (std::uint32_t i = 0; i < loaded.runtimeGroupCount; ++i)
            part.runtimeGroups.push_back(Describe(loaded.runtimeGroups[i], i));
    }
}

} // namespace tools::l3do
