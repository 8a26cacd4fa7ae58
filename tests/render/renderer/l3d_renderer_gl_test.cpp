// The renderer's shaders on the headless OpenGL back end: every member of
// the built container compiles, and with constants set by hand in the
// layouts of l3d_shader_layout.h the shaders light, fog, skin and outline as
// worked out here.
#include "base/dbtl/dmfile.h"
#include "render/device/l3dshader.h"
#include "render/renderer/l3d_renderer.h"
#include "render/renderer/l3d_renderer_vertex.h"
#include "tests/render/device/l3d_gl_fixture.h"
#include "tests/render/renderer/l3d_renderer_test_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kRendererTargetSize = 64;
constexpr uint32_t kBackground = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;

// Rows of the transposed identity: the transform that leaves clip
// coordinates as given.
constexpr float kIdentityRegisters[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct Mesh {
    std::vector<L3D_RENDERER_VERTEX> vertices;
    std::vector<uint16_t> indices;

    // A square of clip coordinates (x0, y0)-(x1, y1) at depth z, every
    // vertex alike otherwise; clockwise on screen.
    void square(float x0, float y0, float x1, float y1, const L3D_RENDERER_VERTEX& like, float z = 0.5f)
    {
        const auto base = static_cast<uint16_t>(vertices.size());
        const float corners[4][2] = {{x0, y1}, {x1, y1}, {x0, y0}, {x1, y0}};
        for (const auto& corner : corners) {
            L3D_RENDERER_VERTEX v = like;
            v.position = LVec3{corner[0], corner[1], z};
            vertices.push_back(v);
        }
        for (uint16_t i : {0, 1, 2, 2, 1, 3}) indices.push_back(static_cast<uint16_t>(base + i));
    }
};

L3D_RENDERER_VERTEX vertexLike(uint32_t diffuse, LVec3 normal = {0.0f, 0.0f, -1.0f})
{
    L3D_RENDERER_VERTEX v{};
    v.normal = normal;
    v.color = diffuse;
    return v;
}

class L3DRendererGlTest : public L3DGlDeviceFixture {
protected:
    L3DRendererGlTest() : L3DGlDeviceFixture(kRendererTargetSize, L3D_CREATE_PREFER_WINDOW) {}

    void SetUp() override
    {
        L3DGlDeviceFixture::SetUp();
        if (skippedOrFailed()) return;
        openMemory(csa, "sys/renderer.csa", builtRendererCsa());
        ASSERT_TRUE(container.Open(csa));
    }

    void TearDown() override
    {
        shaders.clear();
        L3DGlDeviceFixture::TearDown();
    }

    // Binds the member of the built container for a type and weight count.
    void useShader(uint32_t type, uint32_t weights)
    {
        dbtl::DData member;
        ASSERT_TRUE(container.OpenData(member, tools::RendererShaderMemberName(type, weights).c_str()));
        dbtl::rcptr<L3DVShader> shader;
        device.CreateVShader(shader, member);
        device.state.vertexShader = shader->shader;
        device.device->SetVertexShader(shader->shader);
        shaders.push_back(shader);
    }

    void constants(uint32_t first, std::initializer_list<float> values)
    {
        ASSERT_EQ(values.size() % 4, 0u);
        ASSERT_EQ(device.device->SetVertexShaderConstantF(first, values.begin(), uint32_t(values.size() / 4)), D3D_OK);
    }

    void identityTransform(uint32_t first)
    {
        ASSERT_EQ(device.device->SetVertexShaderConstantF(first, kIdentityRegisters, 4), D3D_OK);
    }

    // Three transposed rows of a translation at register `first`.
    void bone(uint32_t first, float x, float y)
    {
        constants(first, {1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, 0});
    }

    // Clears to black and draws the mesh with what the test bound; the
    // first stage passes the shader's colour on.
    void draw(const Mesh& mesh, bool clear = true)
    {
        device.SetStateTexStage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device.SetStateTexStage(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        device.SetStateTexStage(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device.SetStateTexStage(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        device.FlushState();
        IDirect3DDevice9* d3d = device.device;
        if (clear) {
            ASSERT_EQ(d3d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0), D3D_OK);
        }
        ASSERT_EQ(d3d->BeginScene(), D3D_OK);
        ASSERT_EQ(d3d->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, uint32_t(mesh.vertices.size()),
                                              uint32_t(mesh.indices.size() / 3), mesh.indices.data(),
                                              D3DFMT_INDEX16, mesh.vertices.data(), sizeof(L3D_RENDERER_VERTEX)),
                  D3D_OK);
        ASSERT_EQ(d3d->EndScene(), D3D_OK);
    }

    // The pixel holding the clip point (x, y), as 0xRRGGBB.
    uint32_t pixelAt(float x, float y) { return pixelAtClip(x, y); }

    dbtl::DData csa;
    dbtl::DMFile container;
    std::vector<dbtl::rcptr<L3DVShader>> shaders;
};

// Each channel of `actual` within one step of `expected`.
::testing::AssertionResult nearColor(uint32_t actual, uint32_t expected)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = int(actual >> shift & 0xFF);
        const int e = int(expected >> shift & 0xFF);
        if (std::abs(a - e) > 1) {
            char text[64];
            std::snprintf(text, sizeof text, "0x%06X is not near 0x%06X", actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(L3DRendererGlTest, EveryMemberOfTheBuiltContainerCompiles)
{
    csa.Seek(0, dbtl::DData::kBegin);
    L3DRenderer renderer;
    renderer.Create(dbtl::rcptr<L3DDevice>::Unowned(&device), {}, csa);
    for (const auto& byWeights : renderer.shaders) {
        for (const auto& shader : byWeights) EXPECT_TRUE(shader && shader->shader);
    }
    EXPECT_EQ(device.vertexShaders.GetCount(), 50u);
}

TEST_F(L3DRendererGlTest, NormalLightsByTheNormalAgainstTheLight)
{
    useShader(L3D_SHADER_NORMAL, 0);
    constants(0, {0, 0, 1, 0,           // light
                  0.5f, 0.5f, 0, 0,     // colour A
                  0.25f, 0, 0, 1,       // colour B
                  0, 1, 0, 0});         // no fog
    identityTransform(4);
    Mesh mesh;
    const float s = std::sqrt(0.75f);
    mesh.square(-1.0f, -1.0f, -1.0f / 3, 1.0f, vertexLike(0xFFFFFFFF, {1, 0, 0}));   // N.L = 0
    mesh.square(-1.0f / 3, -1.0f, 1.0f / 3, 1.0f, vertexLike(0xFFFFFFFF, {s, 0, 0.5f}));
    mesh.square(1.0f / 3, -1.0f, 1.0f, 1.0f, vertexLike(0xFFFFFFFF, {0, 0, 1}));      // N.L = 1
    // A half-bright diffuse colour halves the result.
    mesh.square(-0.1f, -0.9f, 0.1f, -0.7f, vertexLike(0xFF808080, {0, 0, 1}));
    draw(mesh);
    EXPECT_TRUE(nearColor(pixelAt(-0.66f, 0.0f), 0x400000));
    EXPECT_TRUE(nearColor(pixelAt(0.0f, 0.0f), 0x804000));
    EXPECT_TRUE(nearColor(pixelAt(0.66f, 0.0f), 0xBF8000));
    EXPECT_TRUE(nearColor(pixelAt(0.0f, -0.8f), 0x604000));
}

TEST_F(L3DRendererGlTest, FogMixesByTheFactorFromDepth)
{
    device.SetStateRender(D3DRS_FOGENABLE, 1);
    device.SetStateRender(D3DRS_FOGCOLOR, 0x0000FF);
    Mesh left;
    left.square(-1.0f, -1.0f, 0.0f, 1.0f, vertexLike(0xFFFF0000));
    Mesh right;
    right.square(0.0f, -1.0f, 1.0f, 1.0f, vertexLike(0xFFFF0000));

    // Without weights c0 = (scale, offset); w is 1, so the factor is
    // scale + offset.
    useShader(L3D_SHADER_NOLIGHT, 0);
    constants(0, {0.25f, 0.25f, 0, 0});
    identityTransform(1);
    draw(left);
    // With weights c0 = (1, scale, offset, bone scale).
    useShader(L3D_SHADER_NOLIGHT, 1);
    constants(0, {1, 0.5f, 0.0f, L3D_SHADER_BONE_SCALE});
    identityTransform(1);
    bone(5, 0, 0);
    draw(right, false);
    EXPECT_TRUE(nearColor(pixelAt(-0.5f, 0.0f), 0x800080));
    EXPECT_TRUE(nearColor(pixelAt(0.5f, 0.0f), 0x800080));
}

// Bone b (1 to 4) moves a vertex to the centre of a quarter of the target.
constexpr float kBoneOffsets[5][2] = {{0, 0}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}};

TEST_F(L3DRendererGlTest, SkinnedVerticesFollowTheBonesOfTheirBytesWithUnnormalisedWeights)
{
    struct Case {
        uint32_t weights;
        uint8_t bones[4];
        float weight[4];
        float centreX, centreY;
        float halfSize; // the quad is 0.125 across each way, scaled by the weight sum
    };
    const Case cases[] = {
        // One weight: the bone of byte 0, whole, whatever its weight says.
        {1, {3, 1, 2, 4}, {0.25f, 0, 0, 0}, -0.5f, -0.5f, 0.125f},
        {2, {2, 0, 0, 0}, {1, 0, 0, 0}, 0.5f, 0.5f, 0.125f},
        {2, {0, 4, 0, 0}, {0, 1, 0, 0}, 0.5f, -0.5f, 0.125f},
        {3, {0, 0, 1, 0}, {0, 0, 1, 0}, -0.5f, 0.5f, 0.125f},
        {4, {0, 0, 0, 3}, {0, 0, 0, 1}, -0.5f, -0.5f, 0.125f},
        {4, {2, 0, 0, 0}, {1, 0, 0, 0}, 0.5f, 0.5f, 0.125f},
        // Sums: 1.5 x the vertex plus half of bones 1 and 2; 2 x the vertex
        // plus half of all four (which cancel).
        {3, {1, 2, 0, 0}, {0.5f, 0.5f, 0.5f, 0}, 0.0f, 0.5f, 0.1875f},
        {4, {1, 2, 3, 4}, {0.5f, 0.5f, 0.5f, 0.5f}, 0.0f, 0.0f, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.weights << " weights, bytes " << int(c.bones[0]) << int(c.bones[1])
                                        << int(c.bones[2]) << int(c.bones[3]));
        useShader(L3D_SHADER_NOLIGHT, c.weights);
        constants(0, {1, 0, 1, L3D_SHADER_BONE_SCALE});
        identityTransform(1);
        for (uint32_t b = 0; b < 5; ++b) bone(5 + 3 * b, kBoneOffsets[b][0], kBoneOffsets[b][1]);
        L3D_RENDERER_VERTEX like = vertexLike(0xFFFFFFFF);
        std::memcpy(like.bones, c.bones, 4);
        std::memcpy(like.weights, c.weight, sizeof like.weights);
        Mesh mesh;
        // Depth is summed like the rest: 0.2 stays inside the clip volume.
        mesh.square(-0.125f, -0.125f, 0.125f, 0.125f, like, 0.2f);
        draw(mesh);
        const float inner = c.halfSize - 0.05f;
        EXPECT_EQ(pixelAt(c.centreX, c.centreY), kWhite);
        EXPECT_EQ(pixelAt(c.centreX + inner, c.centreY + inner), kWhite);
        EXPECT_EQ(pixelAt(c.centreX - inner, c.centreY - inner), kWhite);
        EXPECT_EQ(pixelAt(c.centreX + c.halfSize + 0.05f, c.centreY), kBackground);
        EXPECT_EQ(pixelAt(c.centreX, c.centreY - c.halfSize - 0.05f), kBackground);
    }
}

TEST_F(L3DRendererGlTest, TexlightPicksTheRampColumnByTheNormalAgainstTheLight)
{
    const uint32_t ramp[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device.device->CreateTexture(4, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (uint32_t row = 0; row < 4; ++row)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + row * locked.Pitch, ramp, sizeof ramp);
    texture->UnlockRect(0);
    device.SetStateTexture(1, texture);
    device.SetStateSampler(1, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device.SetStateTexStage(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device.SetStateTexStage(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);

    useShader(L3D_SHADER_TEXLIGHT, 0);
    constants(0, {0, 0, 0.5f, 0.5f,     // light (0, 0, 1) halved, and 0.5
                  0.5f, 0, 1, 0});      // first float, no fog
    identityTransform(2);
    // N.L of -0.75, -0.25, 0.25, 0.75: u at the middle of columns 0 to 3.
    Mesh mesh;
    for (int i = 0; i < 4; ++i) {
        const float dot = -0.75f + 0.5f * i;
        const float x = -1.0f + 0.5f * i;
        mesh.square(x, -1.0f, x + 0.5f, 1.0f, vertexLike(0xFFFFFFFF, {std::sqrt(1 - dot * dot), 0, dot}));
    }
    draw(mesh);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pixelAt(-0.75f + 0.5f * i, 0.0f), ramp[i]) << "column " << i;

    device.SetStateTexture(1, nullptr);
    device.FlushState();
    texture->Release();
}

TEST_F(L3DRendererGlTest, TheEdgeShowsARimOfItsWidthOutsideTheSilhouetteOnly)
{
    // A disc of radius 0.5 facing the eye, its rim normals pointing outward.
    constexpr int kSegments = 32;
    constexpr float kRadius = 0.5f;
    constexpr float kWidth = 0.25f;
    Mesh disc;
    disc.vertices.push_back(vertexLike(0xFF00FF00));
    disc.vertices[0].position = LVec3{0, 0, 0.5f};
    for (int i = 0; i < kSegments; ++i) {
        const float angle = 2.0f * std::numbers::pi_v<float> * i / kSegments;
        L3D_RENDERER_VERTEX v = vertexLike(0xFF00FF00, {std::cos(angle), std::sin(angle), 0});
        v.position = LVec3{kRadius * std::cos(angle), kRadius * std::sin(angle), 0.5f};
        disc.vertices.push_back(v);
        // Clockwise, as seen: facing the eye.
        for (int k : {0, 1 + (i + 1) % kSegments, 1 + i}) disc.indices.push_back(uint16_t(k));
    }
    useShader(L3D_SHADER_NOLIGHT, 0);
    constants(0, {0, 1, 0, 0});
    identityTransform(1);
    draw(disc);

    useShader(L3D_SHADER_EDGE, 0);
    constants(0, {kWidth, kWidth, 0, 0,     // width across and up
                  1, 0, 0, 1,               // outline colour
                  0, 1, 0, 0});             // no fog
    identityTransform(3);
    device.SetStateRender(D3DRS_CULLMODE, D3DCULL_CCW);
    draw(disc, false);

    const float directions[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0.7071f, -0.7071f}};
    for (const auto& d : directions) {
        SCOPED_TRACE(testing::Message() << "towards " << d[0] << ", " << d[1]);
        for (float r : {0.0f, 0.3f, 0.45f}) EXPECT_EQ(pixelAt(r * d[0], r * d[1]), 0x00FF00u) << r;
        for (float r : {0.55f, 0.625f, 0.7f}) EXPECT_EQ(pixelAt(r * d[0], r * d[1]), 0xFF0000u) << r;
        for (float r : {0.8f, 0.95f}) EXPECT_EQ(pixelAt(r * d[0], r * d[1]), kBackground) << r;
    }
}

} // namespace
