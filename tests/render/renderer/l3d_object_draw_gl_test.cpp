// Whole objects through the renderer on headless OpenGL with the built
// shader container: a lit, skinned, textured body with an outline and
// blended groups in front of it, drawn for two instances apart and probed
// for its colours, its rim, the blends and their far-to-near order.
#include "render/device/l3dtexture.h"
#include "tests/render/renderer/l3d_part_fixture.h"
#include "tests/render/renderer/l3d_renderer_gl_fixture.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>

namespace {

constexpr uint32_t kObjectTargetSize = 128;

// The names of every program the context holds, looked for among the small
// names OpenGL hands out.
std::set<GLuint> livePrograms()
{
    std::set<GLuint> programs;
    for (GLuint name = 1; name < 4096; ++name) {
        if (glIsProgram(name)) programs.insert(name);
    }
    return programs;
}

struct Rgb {
    float r, g, b;
};

// A square of half-size `h` about (x, y) at depth z, clockwise on screen
// (facing the eye), its corner normals leaning outwards by `lean`.
std::vector<L3D_RENDERER_VERTEX> square(float x, float y, float z, float h, uint32_t color, float lean = 0)
{
    const float corners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    std::vector<L3D_RENDERER_VERTEX> vertices;
    for (int i : {0, 1, 2, 2, 1, 3}) {
        L3D_RENDERER_VERTEX v = testVertex(x + h * corners[i][0], y + h * corners[i][1], z, color);
        const float length = std::sqrt(2 * lean * lean + 1);
        v.normal = LVec3{lean * corners[i][0] / length, lean * corners[i][1] / length, -1 / length};
        vertices.push_back(v);
    }
    return vertices;
}

// Every vertex on palette entry 0 with its whole weight.
void onFirstBone(TestGroup& group)
{
    group.weights = 1;
    group.palette = {1};
    for (auto& v : group.vertices) {
        v.bones[0] = 1;
        v.weights[0] = 1;
    }
}

class L3DObjectDrawGlTest : public L3DGlRendererFixture {
protected:
    L3DObjectDrawGlTest() : L3DGlRendererFixture(kObjectTargetSize) {}

    void TearDown() override
    {
        parts.clear();
        texture.Release();
        L3DGlRendererFixture::TearDown();
    }

    // A texture of one colour, 0xRRGGBB.
    void makeTexture(uint32_t rgb)
    {
        ASSERT_EQ(device.colorTextureFormat, D3DFMT_X8R8G8B8);
        device.CreateTexture(texture, "", 4, 4, false, false);
        uint32_t pitch = 0;
        auto* bits = static_cast<uint8_t*>(texture->Lock(4, 4, pitch));
        for (uint32_t y = 0; y < 4; ++y) {
            for (uint32_t x = 0; x < 4; ++x) {
                const uint32_t pixel = 0xFF000000u | rgb;
                std::memcpy(bits + y * pitch + x * 4, &pixel, 4);
            }
        }
        texture->texture->UnlockRect(0);
    }

    // The part of an object whose own matrix puts it at (x, 0.5, z) and
    // whose bone at (x, 0, z):
    // 0: the body, a textured square of half-size 0.2 on the bone, lit and
    //    outlined in blue;
    // 1: a half-transparent red square of half-size 0.15 on the bone, one
    //    unit nearer;
    // 2: a half-transparent blue square of half-size 0.1 where the bone is,
    //    two units nearer, not skinned;
    // 3: an added green square of half-size 0.035 over the body's lower
    //    left, not skinned.
    TestPart& addObject(float x, float z)
    {
        parts.push_back(std::make_unique<TestPart>());
        TestPart& part = *parts.back();
        part.matrices = {translationMatrix(x, 0.5f, z), translationMatrix(x, 0, z)};

        TestGroup& body = part.addGroup(square(0, 0, 0, 0.2f, 0xFFFFFFFF, 1));
        onFirstBone(body);
        body.texture = texture;
        auto* lit = setOption<L3D_RENDERER_SHADEROPT_NORMAL>(body, 0, 0.2f);
        const float a[4] = {0.5f, 0.5f, 0.5f, 0};
        const float b[4] = {0.25f, 0.25f, 0.25f, 1};
        std::copy(a, a + 4, lit->colorA);
        std::copy(b, b + 4, lit->colorB);
        const float blue[4] = {0, 0, 1, 1};
        std::copy(blue, blue + 4, lit->color);

        TestGroup& red = part.addGroup(square(0, 0, -1, 0.15f, 0x80FF0000));
        onFirstBone(red);
        red.centre = LVec3{0, 0, -1};
        plain(red, 1);
        TestGroup& front = part.addGroup(square(0, -0.5f, -2, 0.1f, 0x800000FF));
        front.centre = LVec3{0, -0.5f, -2};
        plain(front, 1);
        TestGroup& green = part.addGroup(square(-0.16f, -0.66f, -0.5f, 0.035f, 0xFF008000));
        green.centre = LVec3{-0.16f, -0.66f, -0.5f};
        plain(green, 2);
        return part;
    }

    // The vertex colour as it is: colour A 0, colour B 1.
    static void plain(TestGroup& group, uint32_t blend)
    {
        auto* option = setOption<L3D_RENDERER_SHADEROPT_NORMAL>(group, blend);
        std::fill(option->colorB, option->colorB + 4, 1.0f);
    }

    Rgb pixelAt(float x, float y)
    {
        const uint32_t value = pixelAtClip(x, y);
        return Rgb{float(value >> 16 & 0xFF) / 255, float(value >> 8 & 0xFF) / 255, float(value & 0xFF) / 255};
    }

    static ::testing::AssertionResult near(const Rgb& actual, const Rgb& expected)
    {
        const float tolerance = 2.5f / 255;
        if (std::fabs(actual.r - expected.r) <= tolerance && std::fabs(actual.g - expected.g) <= tolerance &&
            std::fabs(actual.b - expected.b) <= tolerance)
            return ::testing::AssertionSuccess();
        char text[128];
        std::snprintf(text, sizeof text, "(%.3f, %.3f, %.3f) is not near (%.3f, %.3f, %.3f)", actual.r, actual.g,
                      actual.b, expected.r, expected.g, expected.b);
        return ::testing::AssertionFailure() << text;
    }

    dbtl::rcptr<L3DTexture> texture;
    std::vector<std::unique_ptr<TestPart>> parts;
};

TEST_F(L3DObjectDrawGlTest, TwoObjectsShowTheirLitBodiesRimsAndBlendsFarToNear)
{
    makeTexture(0xFF8040);
    // Looking along +z from the origin; x and y as they are, depth z / 10.
    const LMat projection{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0.1f, 0}, {0, 0, 0, 1}}};
    renderer->SetViewProj(identityMatrix(), projection);
    renderer->SetLightDirection(LVec3{0, 0, -1});
    const float xs[2] = {-0.45f, 0.45f};
    L3DObjectInstance instances[2];
    instances[0].parts = {&addObject(xs[0], 5)};
    instances[1].parts = {&addObject(xs[1], 7)};

    IDirect3DDevice9* d3d = device.device;
    ASSERT_EQ(d3d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    ASSERT_EQ(d3d->BeginScene(), D3D_OK);
    const float ambient[4] = {0, 0, 0, 1};
    for (auto& instance : instances) renderer->DrawObjectInstance(ambient, ambient, instance);
    renderer->DrawZSD();
    ASSERT_EQ(d3d->EndScene(), D3D_OK);

    // The body: the texture times colour B plus colour A by N.L, the normals
    // leaning out by the same angle everywhere.
    const float lit = 0.25f + 0.5f / std::sqrt(3.0f);
    const Rgb body{lit, lit * 128 / 255, lit * 64 / 255};
    const Rgb overRed{0.5f + body.r / 2, body.g / 2, body.b / 2};
    const Rgb overBoth{overRed.r / 2, overRed.g / 2, 0.5f + overRed.b / 2};
    const Rgb black{0, 0, 0};
    for (float x : xs) {
        SCOPED_TRACE(testing::Message() << "object at " << x);
        EXPECT_TRUE(near(pixelAt(x - 0.175f, 0.175f), body));
        // The rim: the outline's corners move out by 0.2 along the leaning
        // normals, so its edges lie 0.14 outside the body's.
        for (const auto& at : {std::array<float, 2>{x + 0.27f, 0}, {x, 0.27f}, {x - 0.27f, -0.1f}})
            EXPECT_TRUE(near(pixelAt(at[0], at[1]), Rgb{0, 0, 1})) << at[0] << ", " << at[1];
        EXPECT_TRUE(near(pixelAt(x + 0.38f, 0), black));
        EXPECT_TRUE(near(pixelAt(x, 0.38f), black));
        // Half red over the body, then half blue over that: the farther group
        // went first.
        EXPECT_TRUE(near(pixelAt(x + 0.125f, 0), overRed));
        EXPECT_TRUE(near(pixelAt(x, 0), overBoth));
        // Green added to the body.
        EXPECT_TRUE(near(pixelAt(x - 0.16f, -0.16f), Rgb{body.r, body.g + 0.5f, body.b}));
    }
    // Nothing of the parts' own places, where their unskinned matrix would
    // have put the bodies.
    EXPECT_TRUE(near(pixelAt(xs[0], 0.6f), black));
    EXPECT_TRUE(near(pixelAt(0, 0), black));
}

// Fog is part of every program's pixel stage, so an object prepared unfogged
// and drawn fogged (as the stage is) would link its programs in its first
// frame: preparing takes the renderer's fog as drawing will.
TEST_F(L3DObjectDrawGlTest, APreparedObjectLinksNoProgramWhenDrawnWithTheFogItWasPreparedWith)
{
    makeTexture(0xFF8040);
    const LMat projection{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0.1f, 0}, {0, 0, 0, 1}}};
    renderer->SetViewProj(identityMatrix(), projection);
    renderer->SetLightDirection(LVec3{0, 0, -1});
    renderer->SetFogColor(0.5f, 0.5f, 0.5f);
    renderer->fogScale = -0.5f;
    renderer->fogOffset = 1.0f;
    L3DObjectInstance instance;
    instance.parts = {&addObject(0, 5)};

    for (const std::uint8_t fog : {std::uint8_t{0}, std::uint8_t{1}}) {
        SCOPED_TRACE(fog ? "fogged" : "unfogged");
        renderer->fogOn = fog;
        const std::set<GLuint> before = livePrograms();
        renderer->PrepareObjectInstance(instance);
        const std::set<GLuint> prepared = livePrograms();
        // Lit skinned, outline, and the unskinned blended groups.
        EXPECT_GE(prepared.size(), before.size() + 3);

        IDirect3DDevice9* d3d = device.device;
        ASSERT_EQ(d3d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
        ASSERT_EQ(d3d->BeginScene(), D3D_OK);
        const float ambient[4] = {0, 0, 0, 1};
        renderer->DrawObjectInstance(ambient, ambient, instance);
        renderer->DrawZSD();
        ASSERT_EQ(d3d->EndScene(), D3D_OK);
        EXPECT_EQ(livePrograms(), prepared);
        EXPECT_FALSE(near(pixelAt(-0.175f, 0.175f), Rgb{0, 0, 0})) << "the body was not drawn";
    }
    renderer->fogOn = 0;
}

} // namespace
