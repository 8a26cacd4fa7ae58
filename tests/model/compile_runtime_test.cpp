// Geometry compilation: the influences, the palette, the warnings, the log
// line and the pivot; and the indexed compilation against the plain scan.
#include "compile_literal.h"
#include "model_test_support.h"

#include "base/lerr/lexcept_game.h"
#include "tests/base/error_capture.h"
#include "tools/l3do/l3do_writer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using tools::l3do::MatGroup;
using tools::l3do::Model;
using tools::l3do::Part;
using tools::l3do::WriteModel;

// A triangle list of `corners` corners, each at its own position.
Part Triangles(std::uint32_t corners)
{
    Part part;
    part.name = "P";
    part.colors = {0xFFFFFFFF};
    part.texcoords = {{0, 0}};
    MatGroup group;
    for (std::uint32_t k = 0; k < corners; ++k) {
        // Every corner uses position k with normal, colour and texcoord 0, so vertex k sits at x =
        // k.
        group.corners.push_back({k, 0, 0, 0});
        group.positions.push_back({static_cast<float>(k), 0, 0});
        group.indices.push_back(k);
    }
    group.normals = {{0, 0, 1}};
    group.primitiveCount = corners / 3;
    part.matGroups = {group};
    return part;
}

// Top-level bones named b1... with maps named after them.
void AddBones(Part& part, std::uint32_t count)
{
    for (std::uint32_t i = 1; i <= count; ++i) {
        // Bone i names map wi, stored at weightMaps[i - 1]; Weigh relies on this layout.
        part.bones.push_back({"b" + std::to_string(i), "w" + std::to_string(i), {}, {}, {}});
        part.weightMaps.push_back({"w" + std::to_string(i), {}});
    }
}

// Adds an entry for material group 0 and the given corner to the map of 1-based bone, assuming the
// layout AddBones makes.
void Weigh(Part& part, std::uint32_t bone, std::uint32_t corner, float weight)
{
    part.weightMaps[bone - 1].entries.push_back({0, corner, {weight, 0, 0}, {}});
}

// Loads the part from a file without runtime groups and compiles it.
dbtl::rcptr<L3DPartData> Compiled(const Part& part)
{
    Model model;
    model.parts = {part};
    const auto data = LoadModel(WriteModel(model, 13));
    dbtl::rcptr<L3DPartData> loaded = Nth(data->parts, 0);
    loaded->CompileRuntime();
    return loaded;
}

const L3D_RENDERER_VERTEX& VertexOf(const dbtl::rcptr<L3DPartData>& part, std::uint32_t corner)
{
    return part->runtimeGroups[0].vertices[corner];
}

std::vector<std::uint32_t> Palette(const dbtl::rcptr<L3DPartData>& part)
{
    const L3D_PARTDATA_RUNTIMEGROUP& group = part->runtimeGroups[0];
    // Only the paletteCount entries in use are returned, not the whole allocation.
    return std::vector<std::uint32_t>(group.palette.Get(), group.palette.Get() + group.paletteCount);
}

std::array<std::uint8_t, 4> Bytes(const L3D_RENDERER_VERTEX& v)
{
    return {v.bones[0], v.bones[1], v.bones[2], v.bones[3]};
}

std::array<float, 4> Weights(const L3D_RENDERER_VERTEX& v)
{
    return {v.weights[0], v.weights[1], v.weights[2], v.weights[3]};
}

TEST(L3DCompileRuntime, InfluencesOfACorner)
{
    Part part = Triangles(6);
    AddBones(part, 6);
    // Corner 0: none. Corner 1: bones 2 (0.3) and 1 (0.1), met in table
    // order. Corner 2: exactly 0.001 is ignored, 0.0011 counts. Corner 3:
    // five bones keep the first three and the fifth. Corner 4: two entries
    // of one bone share its slot.
    Weigh(part, 2, 1, 0.3f);
    Weigh(part, 1, 1, 0.1f);
    Weigh(part, 3, 2, 0.001f);
    Weigh(part, 4, 2, 0.0011f);
    for (std::uint32_t bone = 1; bone <= 5; ++bone)
        Weigh(part, bone, 3, 0.1f * bone);
    Weigh(part, 6, 4, 0.25f);
    Weigh(part, 6, 4, 0.75f);

    ErrorCapture capture;
    const auto compiled = Compiled(part);
    EXPECT_EQ(Weights(VertexOf(compiled, 0)), (std::array<float, 4>{1, 0, 0, 0}));
    EXPECT_EQ(Bytes(VertexOf(compiled, 0)), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));

    // Bone 1 comes first in the table and takes palette position 0.
    EXPECT_EQ(Palette(compiled), (std::vector<std::uint32_t>{1, 2, 4, 3, 5, 6}));
    // Corner 1's 0.1 (bone 1) and 0.3 (bone 2) normalise to 0.25 and 0.75.
    EXPECT_FLOAT_EQ(VertexOf(compiled, 1).weights[0], 0.25f);
    EXPECT_FLOAT_EQ(VertexOf(compiled, 1).weights[1], 0.75f);
    EXPECT_EQ(Bytes(VertexOf(compiled, 1)), (std::array<std::uint8_t, 4>{1, 2, 0, 0}));

    // Corner 2 keeps only bone 4, which first enters the palette here at position 2, so its byte
    // is 3 and its weight is 1.
    EXPECT_EQ(Weights(VertexOf(compiled, 2)), (std::array<float, 4>{1, 0, 0, 0}));
    EXPECT_EQ(Bytes(VertexOf(compiled, 2)), (std::array<std::uint8_t, 4>{3, 0, 0, 0}));

    // Bones 1 to 5 are scanned in table order. Bone 3 enters the palette at position 3 (byte 4),
    // after bone 4 took position 2 on corner 2. Bone 4's 0.4 takes the fourth slot and is then
    // overwritten by bone 5, so the kept weights are 0.1, 0.2, 0.3 and 0.5.
    EXPECT_EQ(Bytes(VertexOf(compiled, 3)), (std::array<std::uint8_t, 4>{1, 2, 4, 5}));
    const float kept = 0.1f + 0.2f + 0.3f + 0.5f;
    EXPECT_FLOAT_EQ(VertexOf(compiled, 3).weights[3], 0.5f / kept);

    // Both entries of bone 6 count as separate influences with the same byte, its palette position
    // 5 plus 1, and 0.25 + 0.75 already sum to 1.
    EXPECT_EQ(Bytes(VertexOf(compiled, 4)), (std::array<std::uint8_t, 4>{6, 6, 0, 0}));
    EXPECT_EQ(Weights(VertexOf(compiled, 4)), (std::array<float, 4>{0.25f, 0.75f, 0, 0}));

    // Corner 3 reached the four-influence cap, which accounts for the single blend box.
    EXPECT_EQ(compiled->runtimeGroups[0].maxBlend, 4u);
    EXPECT_EQ(ErrorCapture::boxes(),
              (std::vector<std::string>{"Code:ZQ: [L3DPartData::CompileRuntime] 最大頂点ブレンド数が多すぎます"}));
    EXPECT_NE(capture.LogText().find("[L3DPartData::CompileRuntime] Part \"P\": MaxBlend(4), MaxBone(6)"),
              std::string::npos);
}

TEST(L3DCompileRuntime, BonesSharingAMapEachTakeItsEntries)
{
    Part part = Triangles(3);
    // Bones a, its child b, and c. The expected palette holds all three, so b (whose map is
    // written W) takes the one entry of w as well, and each bone gets a third of the weight.
    part.bones = {{"a", "w", {}, {}, {{"b", "W", {}, {}, {}}}}, {"c", "w", {}, {}, {}}};
    part.weightMaps = {{"w", {{0, 1, {0.5f, 0, 0}, {}}}}};
    const auto compiled = Compiled(part);
    EXPECT_EQ(Palette(compiled), (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(Bytes(VertexOf(compiled, 1)), (std::array<std::uint8_t, 4>{1, 2, 3, 0}));
    EXPECT_FLOAT_EQ(VertexOf(compiled, 1).weights[2], 1.0f / 3);
}

TEST(L3DCompileRuntime, GroupsCopyTheirGeometry)
{
    Part part = Triangles(3);
    part.colors = {1, 2};
    part.texcoords = {{0, 0}, {0.25f, 0.5f}};
    // Corner 2 now takes position 1, colour entry 1 (value 2) and texcoord (0.25, 0.5).
    part.matGroups[0].corners[2] = {1, 0, 1, 1};
    part.matGroups[0].indices = {2, 1, 0};
    part.matGroups[0].primitiveCount = 1;
    part.matGroups.push_back(part.matGroups[0]);
    part.matGroups[1].primitiveType = 5;
    const auto compiled = Compiled(part);
    ASSERT_EQ(compiled->runtimeGroupCount, 2u);
    const L3D_PARTDATA_RUNTIMEGROUP& group = compiled->runtimeGroups[1];
    EXPECT_EQ(group.matGroup, &compiled->matGroups[1]);
    EXPECT_EQ(group.primitiveType, 5u);
    EXPECT_EQ(group.primitiveCount, 1u);
    // Indices 2, 1, 0 as two bytes each, low byte first.
    EXPECT_EQ(std::vector<std::uint8_t>(group.indexData.Get(), group.indexData.Get() + group.indexSize),
              (std::vector<std::uint8_t>{2, 0, 1, 0, 0, 0}));
    const L3D_RENDERER_VERTEX& v = group.vertices[2];
    EXPECT_EQ(v.position.x, 1.0f);
    EXPECT_EQ(v.normal.z, 1.0f);
    EXPECT_EQ(v.color, 2u);
    EXPECT_EQ(v.u, 0.25f);
    EXPECT_EQ(v.v, 0.5f);
}

TEST(L3DCompileRuntime, PrimitivesPastTheIndicesAreRefusedBeforeThePartChanges)
{
    Model model;
    model.parts = {Triangles(3)};
    const auto data = LoadModel(WriteModel(model, 13));
    dbtl::rcptr<L3DPartData> part = Nth(data->parts, 0);
    // The count is changed after loading, so the file written is consistent and only the
    // compilation sees two triangles over three indices.
    part->matGroups[0].primitiveCount = 2;
    ErrorCapture capture;
    EXPECT_THROW(part->CompileRuntime(), LExceptGame);
    ASSERT_FALSE(ErrorCapture::boxes().empty());
    EXPECT_NE(ErrorCapture::boxes().back().find(
                  "[L3DPartData::CompileRuntime] プリミティブ数(2)がインデックス数(3)を超えている"),
              std::string::npos);
    EXPECT_EQ(part->runtimeGroupCount, 0u);
}

TEST(L3DCompileRuntime, UnskinnedPartsLogZeros)
{
    Part part = Triangles(3);
    // The bone's map name matches no map, so no corner gets an influence and the palette stays
    // empty.
    part.bones = {{"lonely", "missing", {}, {}, {}}};
    // An empty part name still appears in the log line, as empty quotes.
    part.name.clear();
    ErrorCapture capture;
    const auto compiled = Compiled(part);
    EXPECT_EQ(compiled->runtimeGroups[0].paletteCount, 0u);
    EXPECT_EQ(compiled->runtimeGroups[0].maxBlend, 0u);
    EXPECT_TRUE(ErrorCapture::boxes().empty());
    EXPECT_NE(capture.LogText().find("[L3DPartData::CompileRuntime] Part \"\": MaxBlend(0), MaxBone(0)"),
              std::string::npos);
}

TEST(L3DCompileRuntime, InfluencesPastPalettePosition254AreDropped)
{
    // 256 bones on 256 corners of one group: the palette holds 255 of them;
    // the last corner's bone would need position 255, whose byte would read
    // as "no bone", so it is dropped and the corner follows the part.
    Part part = Triangles(258);
    AddBones(part, 256);
    // Corner b - 1 gets bone b alone, so corners 0 to 254 fill palette positions 0 to 254, and
    // corner 255 finds the palette full.
    for (std::uint32_t bone = 1; bone <= 256; ++bone)
        Weigh(part, bone, bone - 1, 1.0f);
    // Corner 256 gets bone 256, which is not in the palette and is dropped, and bone 1, which
    // already holds position 0, at 0.5 each.
    Weigh(part, 256, 256, 0.5f);
    Weigh(part, 1, 256, 0.5f);
    ErrorCapture capture;
    const auto compiled = Compiled(part);
    EXPECT_EQ(compiled->runtimeGroups[0].paletteCount, 255u);
    // Position 254 gives byte 255, the last byte that can name a bone.
    EXPECT_EQ(Bytes(VertexOf(compiled, 254)), (std::array<std::uint8_t, 4>{255, 0, 0, 0}));
    EXPECT_EQ(Bytes(VertexOf(compiled, 255)), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(Weights(VertexOf(compiled, 255)), (std::array<float, 4>{1, 0, 0, 0}));
    // Corner 256 keeps bone 1 alone, now with the whole weight.
    EXPECT_EQ(Bytes(VertexOf(compiled, 256)), (std::array<std::uint8_t, 4>{1, 0, 0, 0}));
    EXPECT_EQ(Weights(VertexOf(compiled, 256)), (std::array<float, 4>{1, 0, 0, 0}));
    EXPECT_EQ(ErrorCapture::boxes(),
              (std::vector<std::string>{"Code:ZQ: [L3DPartData::CompileRuntime] 最大ボーン数が多すぎます"}));
}

TEST(L3DCompileRuntime, MatchesThePlainScanOnRandomSkinnedParts)
{
    struct {
        std::uint32_t groups;
        std::uint32_t corners;
        std::uint32_t bones;
        int rounds;
    } const shapes[] = {{1, 30, 3, 4}, {2, 200, 20, 3}, {3, 600, 60, 2}, {1, 600, 320, 1}};
    std::uint32_t seed = 1;
    bool sawBlendOverflow = false;
    bool sawPaletteOverflow = false;
    for (const auto& shape : shapes) {
        for (int round = 0; round < shape.rounds; ++round, ++seed) {
            Model model;
            model.parts = {RandomSkinnedPart(seed, shape.groups, shape.corners, shape.bones)};
            // Both copies are loaded from the same bytes, so the two compilations start from
            // identical data.
            const std::string file = WriteModel(model, 1);
            const auto indexed = Nth(LoadModel(file)->parts, 0);
            const auto literal = Nth(LoadModel(file)->parts, 0);
            ErrorCapture capture;
            indexed->CompileRuntime();
            const LiteralOverflows overflows = CompileRuntimeLiterally(*literal);
            // The indexed compilation raises one box for each kind of overflow the plain scan
            // reports, and no others.
            EXPECT_EQ(ErrorCapture::boxes().size(), (overflows.blend ? 1u : 0u) + (overflows.palette ? 1u : 0u));
            sawBlendOverflow |= overflows.blend;
            sawPaletteOverflow |= overflows.palette;
            ASSERT_EQ(indexed->runtimeGroupCount, literal->runtimeGroupCount);
            for (std::uint32_t g = 0; g < indexed->runtimeGroupCount; ++g) {
                const L3D_PARTDATA_RUNTIMEGROUP& a = indexed->runtimeGroups[g];
                const L3D_PARTDATA_RUNTIMEGROUP& b = literal->runtimeGroups[g];
                ASSERT_EQ(a.vertexCount, b.vertexCount);
                // Whole vertices are compared byte for byte, so every byte, padding included, has
                // to match.
                EXPECT_EQ(0, std::memcmp(a.vertices.Get(), b.vertices.Get(), a.vertexCount * sizeof *a.vertices))
                    << "seed " << seed << " group " << g;
                EXPECT_EQ(a.maxBlend, b.maxBlend);
                ASSERT_EQ(a.paletteCount, b.paletteCount);
                EXPECT_EQ(0, std::memcmp(a.palette.Get(), b.palette.Get(), a.paletteCount * 4));
                ASSERT_EQ(a.indexSize, b.indexSize);
                EXPECT_EQ(0, std::memcmp(a.indexData.Get(), b.indexData.Get(), a.indexSize));
            }
        }
    }
    // The shapes reach both limits, so the dropping and overwriting rules are
    // compared too.
    EXPECT_TRUE(sawBlendOverflow);
    EXPECT_TRUE(sawPaletteOverflow);
}

TEST(L3DCalcMatPivot, CentreOfTheBox)
{
    L3D_PARTDATA_MATGROUP group;
    group.primitiveType = L3D_PRIMITIVE_TRIANGLELIST;
    // The pivot is the centre of the positions' bounding box, and the origin when there are no
    // positions.
    const LVec3 none = L3DPartData::CalcMatPivot(group);
    EXPECT_EQ((std::array<float, 3>{none.x, none.y, none.z}), (std::array<float, 3>{0, 0, 0}));
    group.positions.Alloc(2);
    group.positions[0] = LVec3{0, 0, 0};
    group.positions[1] = LVec3{2, 4, -2};
    group.positionCount = 2;
    const LVec3 pivot = L3DPartData::CalcMatPivot(group);
    // Box corners (0, 0, 0) and (2, 4, -2) give a centre of (1, 2, -1).
    EXPECT_EQ((std::array<float, 3>{pivot.x, pivot.y, pivot.z}), (std::array<float, 3>{1, 2, -1}));
}

} // namespace
