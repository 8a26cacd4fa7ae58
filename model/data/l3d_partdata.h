#pragma once

#include "base/dbtl/ddata.h"
#include "base/dbtl/dlist.h"
#include "base/dbtl/dobject.h"
#include "base/dbtl/dstring.h"
#include "base/dbtl/rcptr.h"
#include "render/math/l3dmath.h"
#include "render/renderer/l3d_copy_name.h"
#include "render/renderer/l3d_renderer_shaderopt.h"
#include "render/renderer/l3d_renderer_vertex.h"

#include <cstdint>

// One corner of a material group: indices into the group's positions and
// normals and into the part's colours and texture coordinates.
struct L3D_PARTDATA_VERTEXREF {
    std::uint32_t position;
    std::uint32_t normal;
    std::uint32_t color;
    std::uint32_t texcoord;
};

struct L3D_PARTDATA_TEXCOORD {
    float u;
    float v;
};

// Primitive types of the graphics layer that a material group may draw.
constexpr std::uint32_t L3D_PRIMITIVE_POINTLIST = 1;
constexpr std::uint32_t L3D_PRIMITIVE_LINELIST = 2;
constexpr std::uint32_t L3D_PRIMITIVE_LINESTRIP = 3;
constexpr std::uint32_t L3D_PRIMITIVE_TRIANGLELIST = 4;
constexpr std::uint32_t L3D_PRIMITIVE_TRIANGLESTRIP = 5;
constexpr std::uint32_t L3D_PRIMITIVE_TRIANGLEFAN = 6;

// The indices that `count` primitives of a known `type` are drawn from: one
// per point, two per line of a list, three per triangle of a list, and one
// more than the lines or two more than the triangles of a strip or fan.
// None for no primitives.
std::uint64_t l3dPrimitiveIndexCount(std::uint32_t type, std::uint32_t count);

// Material-group flag: the loader computed the pivot itself.
constexpr std::uint32_t L3D_MATGROUP_PIVOT_COMPUTED = 2;

// A material group: geometry as a modelling tool stores it, with one
// material and one base texture.
struct L3D_PARTDATA_MATGROUP {
    char materialName[L3D_NAME_SIZE] = {};
    std::uint32_t flags = 0;
    char textureName[L3D_NAME_SIZE] = {};
    std::uint32_t primitiveType = 0;
    std::uint32_t primitiveCount = 0;
    std::uint32_t indexCount = 0;
    dbtl::rcptr<std::uint32_t> indices; // into the corners
    std::uint32_t cornerCount = 0;
    dbtl::rcptr<L3D_PARTDATA_VERTEXREF> corners;
    std::uint32_t positionCount = 0;
    dbtl::rcptr<LVec3> positions;
    std::uint32_t normalCount = 0;
    dbtl::rcptr<LVec3> normals;
    LVec3 pivot{}; // orders the group's blended drawing by depth
};

// One corner's entry of a weight map (a[0]: the owning bone's weight) or of
// a morph map (a: target position, b: target normal).
struct L3D_PARTDATA_MAPENTRY {
    std::uint32_t matGroup; // 0-based
    std::uint32_t corner;   // 0-based, within that material group
    float a[3];
    float b[3];
};

struct L3D_PARTDATA_MAP {
    char name[L3D_NAME_SIZE] = {};
    std::uint32_t entryCount = 0;
    dbtl::rcptr<L3D_PARTDATA_MAPENTRY> entries;
};

// A bone and its children; the bones of a part form a forest, numbered in
// pre-order from 1.
struct L3D_PARTDATA_BONE {
    char name[L3D_NAME_SIZE] = {};
    char weightMapName[L3D_NAME_SIZE] = {};
    LVec3 pivot{};
    LVec3 second{};
    std::uint32_t childCount = 0;
    dbtl::rcptr<L3D_PARTDATA_BONE> children;
};

// The drawable form of one material group: one renderer vertex per corner
// with up to four bone influences, 16-bit indices and the bone palette that
// the vertices' index bytes select from (byte k: entry k - 1; 0: no bone).
struct L3D_PARTDATA_RUNTIMEGROUP {
    L3D_PARTDATA_MATGROUP* matGroup = nullptr; // the part's group of the same position
    dbtl::rcptr<L3D_RENDERER_VERTEX> vertices;
    std::uint32_t vertexCount = 0;
    std::uint32_t maxBlend = 0; // 0 to 4
    dbtl::rcptr<std::uint8_t> indexData;
    std::uint32_t indexSize = 0; // bytes
    std::uint32_t primitiveType = 0;
    std::uint32_t primitiveCount = 0;
    std::uint32_t paletteCount = 0;
    dbtl::rcptr<std::uint32_t> palette; // bone-table positions + 1
};

// The most influences a renderer vertex holds, and the most palette entries
// its index bytes can name.
constexpr std::uint32_t L3D_MAX_BLEND = 4;
constexpr std::uint32_t L3D_MAX_PALETTE = 255;

class L3DPartData : public dbtl::DObject {
public:
    ~L3DPartData() override { _Release(); }

    // Reads one part of a model file.
    void _Load(dbtl::DData& stream, std::uint32_t version);
    // Reads a list of bones into `children` (`depth` 1 for the top level).
    void _LoadBone(dbtl::rcptr<L3D_PARTDATA_BONE>& children, std::uint32_t& childCount, dbtl::DData& stream,
                   std::uint32_t version, std::uint32_t depth);

    // Morph map by 1-based number: 0 gives an empty reference, a number past
    // the maps is fatal.
    dbtl::rcptr<L3D_PARTDATA_MAP> GetMmapDataFromNumber(std::uint32_t number) const;
    // First bone in pre-order with this name (no case); empty for none.
    dbtl::rcptr<L3D_PARTDATA_BONE> GetBoneDataFromName(const char* name) const;
    dbtl::rcptr<L3D_PARTDATA_MAP> GetWeightMapFromName(const char* name) const;
    dbtl::rcptr<L3D_PARTDATA_MAP> GetBoneWeightMap(const L3D_PARTDATA_BONE& bone) const;

    dbtl::rcptr<L3D_PARTDATA_BONE> GetBones() const { return bones; }
    dbtl::rcptr<L3D_PARTDATA_BONE*> GetBoneTable() const { return boneTable; }
    dbtl::rcptr<L3D_PARTDATA_MAP> GetMorphMaps() const { return morphMaps; }
    dbtl::rcptr<L3D_PARTDATA_RUNTIMEGROUP> GetRuntimeGroups() const { return runtimeGroups; }

    // Bones of a forest, counted recursively.
    static std::uint32_t _CountBones(const L3D_PARTDATA_BONE* bones, std::uint32_t count);
    // Appends the bones of a forest in pre-order at `table[next]`.
    static void _ListBones(L3D_PARTDATA_BONE** table, std::uint32_t& next, L3D_PARTDATA_BONE* bones,
                           std::uint32_t count);
    // Rebuilds the bone table from the forest.
    void _BuildBoneTable();

    // The centre of the box around a triangle list's positions.
    static LVec3 CalcMatPivot(const L3D_PARTDATA_MATGROUP& group);
    // Builds the bone table and one runtime group per material group.
    void CompileRuntime();

    void _Release();

    dbtl::DString name;
    dbtl::DString pool; // string pool of the part's shader options
    std::uint32_t colorCount = 0;
    dbtl::rcptr<std::uint32_t> colors;
    std::uint32_t texcoordCount = 0;
    dbtl::rcptr<L3D_PARTDATA_TEXCOORD> texcoords;
    std::uint32_t matGroupCount = 0;
    dbtl::rcptr<L3D_PARTDATA_MATGROUP> matGroups;
    std::uint32_t weightMapCount = 0;
    dbtl::rcptr<L3D_PARTDATA_MAP> weightMaps;
    std::uint32_t morphMapCount = 0;
    dbtl::rcptr<L3D_PARTDATA_MAP> morphMaps;
    std::uint32_t boneCount = 0; // top level
    dbtl::rcptr<L3D_PARTDATA_BONE> bones;
    dbtl::DList<L3D_RENDERER_SHADEROPT> shaderOpts;
    // Every bone in pre-order; a bone's number is its position + 1. Sizes
    // everything that holds one slot per bone.
    std::uint32_t boneTableCount = 0;
    dbtl::rcptr<L3D_PARTDATA_BONE*> boneTable;
    std::uint32_t runtimeGroupCount = 0;
    dbtl::rcptr<L3D_PARTDATA_RUNTIMEGROUP> runtimeGroups;

private:
    void _LoadMatGroup(L3D_PARTDATA_MATGROUP& group, dbtl::DData& stream, std::uint32_t version);
    void _LoadMaps(dbtl::rcptr<L3D_PARTDATA_MAP>& maps, std::uint32_t& count, dbtl::DData& stream);
    void _LoadRuntimeGroups(dbtl::DData& stream);
};
