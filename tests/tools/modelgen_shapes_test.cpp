#include "base/dbtl/ddata.h"
#include "image/dbtl/dimage.h"
#include "image/load/dimg_bitmap.h"
#include "tools/modelgen/mesh.h"
#include "tools/modelgen/model_builder.h"
#include "tools/modelgen/texture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using tools::modelgen::AddMaterialGroup;
using tools::modelgen::BmpBytes;
using tools::modelgen::Box;
using tools::modelgen::Checks;
using tools::modelgen::Coin;
using tools::modelgen::Cone;
using tools::modelgen::Disc;
using tools::modelgen::Dome;
using tools::modelgen::Gradient;
using tools::modelgen::Grid;
using tools::modelgen::Mesh;
using tools::modelgen::MeshVertex;
using tools::modelgen::NamedPart;
using tools::modelgen::Octahedron;
using tools::modelgen::Picture;
using tools::modelgen::Rgb;
using tools::modelgen::Ring;
using tools::modelgen::SoftDot;
using tools::modelgen::Streak;
using tools::modelgen::TaperedBox;
using tools::modelgen::Vec3;
using tools::modelgen::Wall;

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Calls `check` with each triangle's facing (the cross product of its
// edges) and its centre; degenerate triangles are a failure.
void EachTriangle(const Mesh& mesh, const std::function<void(const Vec3&, const Vec3&, const MeshVertex&)>& check)
{
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
        ASSERT_LT(mesh.indices[i + 2], mesh.vertices.size());
        const MeshVertex& a = mesh.vertices[mesh.indices[i]];
        const MeshVertex& b = mesh.vertices[mesh.indices[i + 1]];
        const MeshVertex& c = mesh.vertices[mesh.indices[i + 2]];
        const Vec3 facing = Cross(Sub(b.position, a.position), Sub(c.position, a.position));
        ASSERT_GT(Dot(facing, facing), 0.0f) << "triangle " << i / 3;
        const Vec3 centre{(a.position[0] + b.position[0] + c.position[0]) / 3,
                          (a.position[1] + b.position[1] + c.position[1]) / 3,
                          (a.position[2] + b.position[2] + c.position[2]) / 3};
        check(facing, centre, a);
    }
}

// Closed shapes face outwards from their middle everywhere, and each
// vertex normal agrees with its triangle's winding.
TEST(ModelgenShapes, ClosedShapesFaceOutwards)
{
    struct Case {
        const char* name;
        Mesh mesh;
        Vec3 middle;
    };
    const Case cases[] = {
        {"box", Box({-1, 0, -2}, {1, 3, 2}), {0, 1.5f, 0}},
        {"tapered box", TaperedBox({0, 0, 0}, {0, 2, 0}, {1, 1}, {0.5f, 2}), {0, 1, 0}},
        {"upside-down tapered box", TaperedBox({0, 2, 0}, {0, 0, 0}, {1, 1}, {0.5f, 2}), {0, 1, 0}},
        {"octahedron", Octahedron(1), {0, 0, 0}},
        {"coin", Coin(1, 0.2f, 12), {0, 0, 0}},
        {"cone", Cone(1, 2, 8), {0, 0.5f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EachTriangle(c.mesh, [&](const Vec3& facing, const Vec3& centre, const MeshVertex& corner) {
            EXPECT_GT(Dot(facing, Sub(centre, c.middle)), 0.0f);
            EXPECT_GT(Dot(facing, corner.normal), 0.0f);
        });
    }
    EXPECT_EQ(Box({0, 0, 0}, {1, 1, 1}).indices.size(), 36u);
    EXPECT_EQ(Octahedron(1).indices.size(), 24u);
}

// Open shapes face the one way they are seen from: the floor up, the dome
// and the walls in towards the middle, a disc the way it is asked to.
TEST(ModelgenShapes, OpenShapesFaceTheirViewer)
{
    const Mesh grid = Grid(4, 3);
    EXPECT_EQ(grid.indices.size(), 3u * 3 * 6);
    EachTriangle(grid, [](const Vec3& facing, const Vec3&, const MeshVertex& corner) {
        EXPECT_GT(facing[1], 0.0f);
        EXPECT_EQ(corner.normal, (Vec3{0, 1, 0}));
    });
    EachTriangle(Dome(10, 8, 4), [](const Vec3& facing, const Vec3& centre, const MeshVertex& corner) {
        EXPECT_LT(Dot(facing, centre), 0.0f);
        EXPECT_GT(Dot(facing, corner.normal), 0.0f);
    });
    for (std::uint32_t turns = 0; turns < 4; ++turns) {
        SCOPED_TRACE(turns);
        const Mesh wall = Wall(6, 2, 3, turns);
        EachTriangle(wall, [](const Vec3& facing, const Vec3& centre, const MeshVertex&) {
            EXPECT_LT(Dot(facing, {centre[0], 0, centre[2]}), 0.0f);
        });
    }
    EachTriangle(Disc(1, 0, 6, false), [](const Vec3& facing, const Vec3&, const MeshVertex&) { EXPECT_GT(facing[1], 0.0f); });
    EachTriangle(Disc(1, 0, 6, true), [](const Vec3& facing, const Vec3&, const MeshVertex&) { EXPECT_LT(facing[1], 0.0f); });
}

// The BMP file holds the picture's pixels as the image library reads them
// back, rows padded or not.
TEST(ModelgenTextures, BmpFilesReadBackAsTheirPictures)
{
    for (const Picture& picture : {Checks(5, 2, {255, 0, 0}, {0, 0, 255}), Gradient(8, {0, 0, 0}, {255, 255, 255}),
                                   SoftDot(7, {255, 128, 0}), Ring(16, {10, 20, 30}), Streak(6, {200, 200, 200})}) {
        const std::string bytes = BmpBytes(picture);
        dbtl::rcptr<unsigned char> block;
        block.Alloc(bytes.size());
        std::memcpy(block.Get(), bytes.data(), bytes.size());
        dbtl::DData stream;
        ASSERT_TRUE(stream.OpenMemory("t.bmp", block, static_cast<std::int64_t>(bytes.size()), dbtl::DData::kRead));
        dbtl::DImage image;
        ASSERT_EQ(DimgLoadBitmap(image, stream), DimgRead::Done);
        ASSERT_EQ(image.GetWidth(), picture.width);
        ASSERT_EQ(image.GetHeight(), picture.height);
        for (std::uint32_t y = 0; y < picture.height; ++y) {
            const std::uint8_t* row = image.GetPixelPtr(0, static_cast<std::int32_t>(y));
            for (std::uint32_t x = 0; x < picture.width; ++x) {
                const Rgb& want = picture.pixels[std::size_t{y} * picture.width + x];
                EXPECT_EQ((Rgb{row[4 * x], row[4 * x + 1], row[4 * x + 2]}), want) << x << "," << y;
            }
        }
    }
}

TEST(ModelgenTextures, EffectPicturesAreBrightWhereTheyShowAndBlackElsewhere)
{
    Picture dot = SoftDot(32, {255, 255, 255});
    EXPECT_GT(dot.At(16, 16)[0], 220);
    EXPECT_EQ(dot.At(0, 0), (Rgb{0, 0, 0}));
    Picture ring = Ring(32, {255, 255, 255});
    EXPECT_EQ(ring.At(16, 16), (Rgb{0, 0, 0}));
    EXPECT_GT(ring.At(16 + 12, 16)[0], 200); // three quarters of the radius out
    EXPECT_EQ(ring.At(0, 0), (Rgb{0, 0, 0}));
    Picture streak = Streak(32, {255, 255, 255});
    EXPECT_GT(streak.At(31, 16)[0], streak.At(1, 16)[0]);
    EXPECT_GT(streak.At(31, 16)[0], streak.At(31, 1)[0]);
    Picture checks = Checks(8, 2, {255, 0, 0}, {0, 255, 0});
    EXPECT_EQ(checks.At(0, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(checks.At(4, 0), (Rgb{0, 255, 0}));
    EXPECT_EQ(checks.At(4, 4), (Rgb{255, 0, 0}));
}

// A material group holds its mesh's triangles turned the other way round:
// clockwise seen from the front, the ones the renderer draws (it culls the
// counter-clockwise ones, as Direct3D does). A floor seen from above and the
// outside of a box must therefore face away by the meshes' own rule.
TEST(ModelgenShapes, MaterialGroupsTurnTheirFrontsClockwise)
{
    struct Case {
        const char* label;
        Mesh mesh;
        Vec3 front; // a direction from which the fronts are seen
    };
    const std::vector<Case> cases = {
        {"floor", Grid(4, 2), {0, 1, 0}},
        {"box", Box({-1, -1, -1}, {1, 1, 1}), {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        tools::l3do::Part part = NamedPart("part");
        const std::uint32_t index = AddMaterialGroup(part, "m", "t", c.mesh);
        const tools::l3do::MatGroup& group = part.matGroups[index];
        ASSERT_EQ(group.indices.size(), c.mesh.indices.size());
        for (std::size_t i = 0; i < group.indices.size(); i += 3) {
            const Vec3& a = group.positions[group.indices[i]];
            const Vec3& b = group.positions[group.indices[i + 1]];
            const Vec3& d = group.positions[group.indices[i + 2]];
            const Vec3 facing = Cross(Sub(b, a), Sub(d, a));
            // For the box, the front is seen from outside: along the centre.
            const Vec3 centre{(a[0] + b[0] + d[0]) / 3, (a[1] + b[1] + d[1]) / 3, (a[2] + b[2] + d[2]) / 3};
            const Vec3 viewer = Dot(c.front, c.front) > 0 ? c.front : centre;
            EXPECT_LT(Dot(facing, viewer), 0.0f) << "triangle " << i / 3;
        }
    }
}

} // namespace
