// Reading a part record: material groups, maps, bones and runtime groups, checked.
#include "base/lerr/lerr.h"
#include "base/pack/lfm_codec.h"
#include "model/data/l3d_objectdata.h"
#include "model/data/l3d_partdata.h"
#include "model/load/l3d_load_fields.h"

#include <cstring>

namespace {

// Fewest bytes of the stored records: a material group (two name fields,
// five words and four counts), a map (a name field and a count), a bone (two
// name fields, two vectors and a count), a runtime group (seven words and
// counts).
constexpr std::uint32_t kMinimumMatGroupBytes = 36;
constexpr std::uint32_t kMinimumMapBytes = 8;
constexpr std::uint32_t kMinimumBoneBytes = 36;
constexpr std::uint32_t kMinimumRuntimeGroupBytes = 28;

// Indices are drawn as 16 bits.
constexpr std::uint32_t kIndexLimit = 65536;

bool IsKnownPrimitive(std::uint32_t type)
{
    // Any type outside the point-list to triangle-fan range counts as unknown, and
    // PrimitivesFitIndices rejects it before l3dPrimitiveIndexCount is asked about it.
    return type >= L3D_PRIMITIVE_POINTLIST && type <= L3D_PRIMITIVE_TRIANGLEFAN;
}

// A known type whose primitives are all drawn from the stored indices.
bool PrimitivesFitIndices(std::uint32_t type, std::uint32_t count, std::uint32_t indexCount)
{
    return IsKnownPrimitive(type) && l3dPrimitiveIndexCount(type, count) <= indexCount;
}

void CheckMatGroup(const L3D_PARTDATA_MATGROUP& group, const L3DPartData& part, dbtl::DData& stream)
{
    // The check runs only after all four arrays of the group are read, so every index and corner
    // is tested against counts that are already known.
    if (!PrimitivesFitIndices(group.primitiveType, group.primitiveCount, group.indexCount))
        l3dLoadDamaged(stream);
    for (std::uint32_t i = 0; i < group.indexCount; ++i) {
        // An index must name a stored corner and must also fit the 16 bits it is drawn as. For
        // example, with 70000 corners, index 65536 still fails.
        if (group.indices[i] >= group.cornerCount || group.indices[i] >= kIndexLimit)
            l3dLoadDamaged(stream);
    }
    for (std::uint32_t i = 0; i < group.cornerCount; ++i) {
        const L3D_PARTDATA_VERTEXREF& corner = group.corners[i];
        // Positions and normals belong to the group, while colors and texcoords belong to the
        // part, so the part's arrays must be read before any material group.
        if (corner.position >= group.positionCount || corner.normal >= group.normalCount ||
            corner.color >= part.colorCount || corner.texcoord >= part.texcoordCount)
            l3dLoadDamaged(stream);
    }
}

void CheckRuntimeGroup(const L3D_PARTDATA_RUNTIMEGROUP& group, std::uint32_t boneCount, dbtl::DData& stream)
{
    // indexSize is a byte count of 16-bit indices, so 12 bytes give 6 indices, and an odd size is
    // fatal.
    const std::uint32_t indexCount = group.indexSize / 2;
    if (group.maxBlend > L3D_MAX_BLEND || group.indexSize % 2 != 0 ||
        !PrimitivesFitIndices(group.primitiveType, group.primitiveCount, indexCount))
        l3dLoadDamaged(stream);
    for (std::uint32_t i = 0; i < indexCount; ++i) {
        std::uint16_t index;
        // memcpy takes each 16-bit index out of the byte array without forming a 16-bit pointer
        // into it.
        std::memcpy(&index, group.indexData.Get() + 2 * i, sizeof index);
        if (index >= group.vertexCount)
            l3dLoadDamaged(stream);
    }
    for (std::uint32_t i = 0; i < group.paletteCount; ++i) {
        // Palette entries are accepted from 1 up to boneCount. With 4 bones, 1 to 4 pass and 0 or
        // 5 fail.
        if (group.palette[i] < 1 || group.palette[i] > boneCount)
            l3dLoadDamaged(stream);
    }
    for (std::uint32_t i = 0; i < group.vertexCount; ++i) {
        for (std::uint8_t bone : group.vertices[i].bones) {
            // Vertex bone bytes may run from 0 up to paletteCount. With 3 palette entries, 3
            // passes and 4 fails.
            if (bone > group.paletteCount)
                l3dLoadDamaged(stream);
        }
    }
}

} // namespace

void L3DPartData::_Load(dbtl::DData& stream, std::uint32_t version)
{
    if (version > L3D_OBJDATA_VERSION)
        lErrFatal("[L3DPartData::_Load] サポートしていないバージョン(%d)", version);
    lfmReadString(stream, name);
    const L3DLoadPool partPool = l3dLoadPool(stream, pool);
    // Colors and texcoords are read before the material groups because CheckMatGroup tests corners
    // against these counts.
    colorCount = l3dLoadArray(stream, colors);
    texcoordCount = l3dLoadArray(stream, texcoords);
    // matGroupCount is set here, before the maps are read, because _LoadMaps tests every map entry
    // against it.
    matGroupCount = l3dLoadCount(stream, kMinimumMatGroupBytes);
    matGroups.Alloc(matGroupCount);
    for (std::uint32_t i = 0; i < matGroupCount; ++i)
        _LoadMatGroup(matGroups[i], stream, version);
    _LoadMaps(weightMaps, weightMapCount, stream);
    _LoadMaps(morphMaps, morphMapCount, stream);
    // Bone nesting starts at depth 1. A non-empty list found deeper than L3D_MAX_NESTING is fatal.
    _LoadBone(bones, boneCount, stream, version, 1);
    L3DObjectData::_LoadShader(shaderOpts, stream, partPool, version);
    // Every version gets its table here: instances size their bone slots by
    // it, and files before version 2 with bones would otherwise have none.
    _BuildBoneTable();
    // Runtime groups are read after _BuildBoneTable because CheckRuntimeGroup tests their palettes
    // against boneTableCount.
    if (version >= 2)
        _LoadRuntimeGroups(stream);
}

void L3DPartData::_LoadMatGroup(L3D_PARTDATA_MATGROUP& group, dbtl::DData& stream, std::uint32_t version)
{
    l3dLoadName(stream, group.materialName);
    group.flags = lfmReadU32(stream);
    l3dLoadName(stream, group.textureName);
    group.primitiveType = lfmReadU32(stream);
    group.primitiveCount = lfmReadU32(stream);
    group.indexCount = l3dLoadArray(stream, group.indices);
    group.cornerCount = l3dLoadArray(stream, group.corners);
    group.positionCount = l3dLoadArray(stream, group.positions);
    group.normalCount = l3dLoadArray(stream, group.normals);
    CheckMatGroup(group, *this, stream);
    // Version 8 and later store the pivot. For older files the pivot is computed from the group's
    // data, and the flag records that it was computed.
    if (version >= 8) {
        group.pivot = l3dLoadVec3(stream);
    } else {
        group.pivot = CalcMatPivot(group);
        group.flags |= L3D_MATGROUP_PIVOT_COMPUTED;
    }
}

void L3DPartData::_LoadMaps(dbtl::rcptr<L3D_PARTDATA_MAP>& maps, std::uint32_t& count, dbtl::DData& stream)
{
    count = l3dLoadCount(stream, kMinimumMapBytes);
    maps.Alloc(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        L3D_PARTDATA_MAP& map = maps[i];
        l3dLoadName(stream, map.name);
        map.entryCount = l3dLoadArray(stream, map.entries);
        for (std::uint32_t j = 0; j < map.entryCount; ++j) {
            const L3D_PARTDATA_MAPENTRY& entry = map.entries[j];
            // Because || short-circuits, matGroups[entry.matGroup] is indexed only after matGroup
            // has been found in range.
            if (entry.matGroup >= matGroupCount || entry.corner >= matGroups[entry.matGroup].cornerCount)
                l3dLoadDamaged(stream);
        }
    }
}

void L3DPartData::_LoadBone(dbtl::rcptr<L3D_PARTDATA_BONE>& children, std::uint32_t& childCount, dbtl::DData& stream,
                            std::uint32_t version, std::uint32_t depth)
{
    if (version > L3D_OBJDATA_VERSION)
        lErrFatal("[L3DPartData::_LoadBone] サポートしていないバージョン(%d)", version);
    const std::uint32_t count = l3dLoadCount(stream, kMinimumBoneBytes);
    // Only a non-empty list that is too deep fails, so an empty list deeper than the limit is
    // still read as a count of zero.
    if (count != 0 && depth > L3D_MAX_NESTING)
        l3dLoadDamaged(stream);
    children.Alloc(count);
    childCount = count;
    for (std::uint32_t i = 0; i < count; ++i) {
        L3D_PARTDATA_BONE& bone = children[i];
        l3dLoadName(stream, bone.name);
        l3dLoadName(stream, bone.weightMapName);
        bone.pivot = l3dLoadVec3(stream);
        bone.second = l3dLoadVec3(stream);
        _LoadBone(bone.children, bone.childCount, stream, version, depth + 1);
    }
}

void L3DPartData::_LoadRuntimeGroups(dbtl::DData& stream)
{
    const std::uint32_t count = l3dLoadCount(stream, kMinimumRuntimeGroupBytes);
    // A file may hold no runtime groups or exactly one per material group; any other count is
    // fatal.
    if (count != 0 && count != matGroupCount)
        l3dLoadDamaged(stream);
    runtimeGroups.Alloc(count);
    runtimeGroupCount = count;
    for (std::uint32_t i = 0; i < count; ++i) {
        L3D_PARTDATA_RUNTIMEGROUP& group = runtimeGroups[i];
        // Each group stores its own position, which must equal i, so group.matGroup can point at
        // matGroups[i].
        if (lfmReadU32(stream) != i)
            l3dLoadDamaged(stream);
        group.matGroup = &matGroups[i];
        group.vertexCount = l3dLoadArray(stream, group.vertices);
        group.maxBlend = lfmReadU32(stream);
        group.indexSize = l3dLoadArray(stream, group.indexData);
        group.primitiveType = lfmReadU32(stream);
        group.primitiveCount = lfmReadU32(stream);
        group.paletteCount = l3dLoadArray(stream, group.palette);
        CheckRuntimeGroup(group, boneTableCount, stream);
    }
}
