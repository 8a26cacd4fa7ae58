// Drawing parts on the fake back end, read from the state each draw kept:
// passes, states, textures, constants, outlines, buffers and the queue of
// blended groups.
#include "render/device/l3dshader.h"
#include "render/device/l3dtexture.h"
#include "render/renderer/l3d_renderer.h"
#include "tests/render/device/l3d_fake_fixture.h"
#include "tests/render/renderer/l3d_part_fixture.h"
#include "tests/render/renderer/l3d_renderer_test_support.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Register = std::array<float, 4>;

// Each constant is distinct, so a register value in the checks below shows which field it came
// from.
const float kColorA[4] = {0.1f, 0.2f, 0.3f, 0.4f};
const float kColorB[4] = {0.5f, 0.6f, 0.7f, 0.8f};
constexpr float kSpecular = 7;
constexpr float kFirst = 0.25f;
constexpr float kSecond = 0.75f;
constexpr float kFogScale = 0.25f;
constexpr float kFogOffset = 0.75f;

// A perspective-like projection: x by 2, y by 3, w = z.
const LMat kProjection{{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 1, 1}, {0, 0, -1, 0}}};
// A quarter turn about z, then a move by (1, 2, 3).
const LMat kTurned{{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}}};
// Flattened onto x = 0: no inverse.
const LMat kSingular{{{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}}};

// Fills the fields of an option of any kind with the values above.
void setAnyOption(TestGroup& group, uint32_t kind, uint32_t blend = 0, float outline = 0)
{
    // Kinds 0 to 2 carry colours A and B, kinds 1 and 2 also a specular power, and kinds 2 and 5 a
    // fur vector of (0, 0, 2). Kinds 3 to 5 carry value1 and value2 in place of colours.
    switch (kind) {
    case 0: {
        auto* o = setOption<L3D_RENDERER_SHADEROPT_NORMAL>(group, blend, outline);
        std::copy(kColorA, kColorA + 4, o->colorA);
        std::copy(kColorB, kColorB + 4, o->colorB);
        break;
    }
    case 1: {
        auto* o = setOption<L3D_RENDERER_SHADEROPT_HIGHLIGHT>(group, blend, outline);
        std::copy(kColorA, kColorA + 4, o->colorA);
        std::copy(kColorB, kColorB + 4, o->colorB);
        o->specular = kSpecular;
        break;
    }
    case 2: {
        auto* o = setOption<L3D_RENDERER_SHADEROPT_FURLIGHT>(group, blend, outline);
        std::copy(kColorA, kColorA + 4, o->colorA);
        std::copy(kColorB, kColorB + 4, o->colorB);
        o->specular = kSpecular;
        o->fur[2] = 2;
        break;
    }
    case 3: {
        auto* o = setOption<L3D_RENDERER_SHADEROPT_TEXLIGHT>(group, blend, outline);
        o->value1 = kFirst;
        break;
    }
    case 4: {
        auto* o = setOption<L3D_RENDERER_SHADEROPT_TEXHIGHLIGHT>(group, blend, outline);
        o->value1 = kFirst;
        o->value2 = kSecond;
        break;
    }
    default: {
        auto* o = setOption<L3D_RENDERER_SHADEROPT_TEXFURLIGHT>(group, blend, outline);
        o->value1 = kFirst;
        o->value2 = kSecond;
        o->fur[2] = 2;
        break;
    }
    }
}

Register reg(float x, float y, float z, float w) { return {x, y, z, w}; }
Register reg(const LVec3& v, float w) { return {v.x, v.y, v.z, w}; }
Register reg(const float* v) { return {v[0], v[1], v[2], v[3]}; }
// One row of a matrix as a register. The shader constants checked below are rows of transposed
// matrices, that is, columns of the original.
Register row(const LMat& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2], m.m[r][3]}; }

// The product a times b, which under row vectors applies a first.
LMat product(const LMat& a, const LMat& b)
{
    LMat out;
    l3dMatMultiply(a, b, out);
    return out;
}

LMat transposed(const LMat& m)
{
    LMat out;
    // The output comes first, as with l3dMatTranspose in the math tests.
    l3dMatTranspose(out, m);
    return out;
}

LVec3 unit(const LVec3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector is returned unchanged rather than divided by zero.
    return length > 0 ? LVec3{v.x / length, v.y / length, v.z / length} : v;
}

// (0, 0, 0, 1) through the inverse of `m`, over w, as a unit vector; a
// singular `m` counts as the identity.
LVec3 clipOrigin(const LMat& m)
{
    // Row 3 of the inverse is the point that m maps to (0, 0, 0, 1). For translationMatrix(0, 0,
    // 5) times kProjection that point is (0, 0, -4, 1), giving (0, 0, -1). A singular m yields the
    // identity, hence (0, 0, 0), which unit returns as it is.
    LMat inverse;
    l3dMatInverse(m, inverse);
    return unit(LVec3{inverse.m[3][0] / inverse.m[3][3], inverse.m[3][1] / inverse.m[3][3],
                      inverse.m[3][2] / inverse.m[3][3]});
}

LVec3 half(const LVec3& v) { return LVec3{v.x / 2, v.y / 2, v.z / 2}; }

class L3DObjectDrawTest : public L3DFakeTest {
protected:
    void TearDown() override
    {
        // The renderer goes before the base teardown, and with it the device the renderer only
        // borrows; the maker is also unregistered for later tests.
        renderer.reset();
        l3dRegisterObjectInstanceMaker(nullptr);
        L3DFakeTest::TearDown();
    }

    // A renderer on a windowed device with a camera five units back, the
    // light along (0, 3, 4) and fog scale and offset set; the scene begun.
    void start()
    {
        createWindowed();
        dbtl::DData stream;
        openMemory(stream, "sys/renderer.csa", shaderContainerWithout(markedShaderSources(), ""));
        // The device is passed as unowned, so the fixture keeps ownership of it. The light (0, 3,
        // 4) is expected in the registers as the unit vector (0, 0.6, 0.8).
        renderer->Create(dbtl::rcptr<L3DDevice>::Unowned(device.get()), {}, stream);
        renderer->SetViewProj(translationMatrix(0, 0, 5), kProjection);
        renderer->SetLightDirection(LVec3{0, 3, 4});
        renderer->fogScale = kFogScale;
        renderer->fogOffset = kFogOffset;
        // The scene is begun here so that the draws below are recorded.
        ASSERT_EQ(device->device->BeginScene(), D3D_OK);
    }

    IDirect3DVertexShader9* shader(uint32_t type, uint32_t weights) const
    {
        // The vertex shader the renderer holds for a type and weight count; the recorded draw
        // state is compared against it.
        return renderer->shaders[type][weights]->shader;
    }

    // The draws since the last call.
    std::vector<d3d9::FakeDraw> newDraws()
    {
        // seen_ marks how far earlier calls have read, so each call returns only the draws made
        // since.
        std::vector<d3d9::FakeDraw> draws(system->draws.begin() + std::ptrdiff_t(seen_), system->draws.end());
        seen_ = system->draws.size();
        return draws;
    }

    void drawPart(TestPart& part)
    {
        L3DObjectInstance instance;
        instance.parts.push_back(&part);
        // The two arrays are the draw's colours. Only default materials take them into their
        // registers; the options below carry their own colours.
        renderer->DrawObjectInstance(kColorA, kColorB, instance);
    }

    // A triangle of the group's own, with two weights on bones 0 and 1.
    static TestGroup& addTriangle(TestPart& part, uint32_t weights = 0)
    {
        TestGroup& group = part.addGroup({testVertex(0, 0, 0), testVertex(1, 0, 0), testVertex(0, 1, 0)});
        group.weights = weights;
        // Palette entry 0 names the part's matrix 1, so a skinned triangle needs a part with at
        // least two matrices.
        if (weights != 0) group.palette = {1};
        return group;
    }

    void expectRegisters(const d3d9::FakeDraw& draw, const std::vector<std::pair<int, Register>>& expected)
    {
        for (const auto& [index, value] : expected) {
            for (int c = 0; c < 4; ++c) {
                // Tolerance 1e-5 absorbs the float rounding in normalised lights and products; a
                // failure names the register and lane, for example c4.y.
                EXPECT_NEAR(draw.state.vertexShaderConstants[size_t(index)][size_t(c)], value[size_t(c)], 1e-5)
                    << "c" << index << "." << "xyzw"[c];
            }
        }
    }

    std::unique_ptr<L3DRenderer> renderer = std::make_unique<L3DRenderer>();

private:
    size_t seen_ = 0;
};

// A kind falls back to a simpler type when the device has too few texture units. With one unit,
// the textured kinds use the normal type with white colours, while kinds 1 and 2 keep colours A
// and B.
TEST_F(L3DObjectDrawTest, EachKindTakesItsPassByTheTextureUnits)
{
    start();
    dbtl::rcptr<L3DTexture> textures[4];
    for (auto& texture : textures) device->CreateTexture(texture, "", 4, 4, false, false);
    const auto d3d = [&](int i) -> IDirect3DBaseTexture9* { return textures[i]->texture; };
    constexpr uint32_t kDisable = D3DTOP_DISABLE;
    const struct {
        uint32_t kind;
        uint32_t units;
        uint32_t type;
        bool white;
        int unit1;  // index into textures, -1 for none
        int unit2;
        uint32_t stage1;
        uint32_t stage2;
    } cases[] = {
        {0, 4, L3D_SHADER_NORMAL, false, -1, -1, kDisable, kDisable},
        {1, 2, L3D_SHADER_HIGHLIGHT, false, 1, -1, D3DTOP_ADD, kDisable},
        {1, 1, L3D_SHADER_NORMAL, false, -1, -1, kDisable, kDisable},
        {2, 2, L3D_SHADER_FURLIGHT, false, 1, -1, D3DTOP_ADD, kDisable},
        {2, 1, L3D_SHADER_NORMAL, false, -1, -1, kDisable, kDisable},
        {3, 2, L3D_SHADER_TEXLIGHT, false, 2, -1, D3DTOP_MODULATE, kDisable},
        {3, 1, L3D_SHADER_NORMAL, true, -1, -1, kDisable, kDisable},
        {4, 3, L3D_SHADER_TEXHIGHLIGHT, false, 2, 3, D3DTOP_MODULATE, D3DTOP_ADD},
        {4, 2, L3D_SHADER_TEXLIGHT, false, 2, -1, D3DTOP_MODULATE, kDisable},
        {4, 1, L3D_SHADER_NORMAL, true, -1, -1, kDisable, kDisable},
        {5, 3, L3D_SHADER_TEXFURLIGHT, false, 2, 3, D3DTOP_MODULATE, D3DTOP_ADD},
        {5, 2, L3D_SHADER_TEXLIGHT, false, 2, -1, D3DTOP_MODULATE, kDisable},
        {5, 1, L3D_SHADER_NORMAL, true, -1, -1, kDisable, kDisable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " on " << c.units << " units");
        // Each case lowers the unit count before drawing, so the choice of pass is made from the
        // caps at draw time.
        device->caps.MaxSimultaneousTextures = c.units;
        TestPart part;
        TestGroup& group = addTriangle(part);
        setAnyOption(group, c.kind);
        group.texture = textures[0];
        group.texture2 = textures[1];
        group.material.textures[1] = textures[2];
        group.material.textures[2] = textures[3];
        drawPart(part);
        const std::vector<d3d9::FakeDraw> draws = newDraws();
        ASSERT_EQ(draws.size(), 1u);
        const d3d9::DeviceState& state = draws[0].state;
        EXPECT_EQ(state.vertexShader, shader(c.type, 0));
        EXPECT_EQ(state.textures[0], d3d(0));
        // Highlight and fur kinds put group.texture2 on unit 1 and add it. Textured kinds put the
        // material's texture 1 on unit 1 and modulate, and its texture 2 on unit 2 and add.
        EXPECT_EQ(state.textures[1], c.unit1 < 0 ? nullptr : d3d(c.unit1));
        EXPECT_EQ(state.textures[2], c.unit2 < 0 ? nullptr : d3d(c.unit2));
        EXPECT_EQ(state.stageStates[1][D3DTSS_COLOROP], c.stage1);
        // Whenever a stage's colour operation is enabled, its alpha operation is modulate.
        EXPECT_EQ(state.stageStates[1][D3DTSS_ALPHAOP], c.stage1 == kDisable ? kDisable : D3DTOP_MODULATE);
        EXPECT_EQ(state.stageStates[2][D3DTSS_COLOROP], c.stage2);
        EXPECT_EQ(state.stageStates[2][D3DTSS_ALPHAOP], c.stage2 == kDisable ? kDisable : D3DTOP_MODULATE);
        // Without the wrap flag, unit 0 clamps.
        EXPECT_EQ(state.samplerStates[0][D3DSAMP_ADDRESSU], D3DTADDRESS_CLAMP);
        if (c.type == L3D_SHADER_NORMAL) {
            // Colours A and B at c1 and c2 of the layout without weights.
            expectRegisters(draws[0], {{1, c.white ? reg(1, 1, 1, 1) : reg(kColorA)},
                                       {2, c.white ? reg(1, 1, 1, 1) : reg(kColorB)}});
        }
    }
    // Wrapping on unit 0 when the group asks for it; no texture binds none.
    device->caps.MaxSimultaneousTextures = 4;
    TestPart part;
    TestGroup& group = addTriangle(part);
    setAnyOption(group, 0);
    group.flags = L3D_MATGROUP_WRAP;
    drawPart(part);
    const d3d9::DeviceState& state = newDraws().at(0).state;
    EXPECT_EQ(state.samplerStates[0][D3DSAMP_ADDRESSU], D3DTADDRESS_WRAP);
    EXPECT_EQ(state.samplerStates[0][D3DSAMP_ADDRESSV], D3DTADDRESS_WRAP);
    EXPECT_EQ(state.textures[0], nullptr);
    // An unknown kind has no pass.
    part.groups[0]->material.option->kind = 6;
    EXPECT_EQ(fatalText([&] { drawPart(part); }), "[L3DRenderer::_SetShaderPass] サポートしていない形式");
}

TEST_F(L3DObjectDrawTest, BlendModesQueueTheGroupAndDrawItWithTheirFactorsWithoutDepthWrites)
{
    start();
    // The source and destination factors for each blend mode, indexed by mode from 0 to 6.
    const uint32_t factors[7][2] = {{D3DBLEND_ONE, D3DBLEND_ZERO},
                                    {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                                    {D3DBLEND_SRCALPHA, D3DBLEND_ONE},
                                    {D3DBLEND_ONE, D3DBLEND_INVSRCALPHA},
                                    {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO},
                                    {D3DBLEND_INVDESTCOLOR, D3DBLEND_INVSRCALPHA},
                                    {D3DBLEND_DESTCOLOR, D3DBLEND_ONE}};
    renderer->fogOn = 1;
    // A fog colour of (0, 0, 1) is packed as 0x0000FF, with blue in the low byte.
    renderer->SetFogColor(0, 0, 1);
    for (uint32_t mode = 0; mode <= 6; ++mode) {
        SCOPED_TRACE(testing::Message() << "blend mode " << mode);
        TestPart part;
        TestGroup& group = addTriangle(part);
        setAnyOption(group, 0, mode);
        drawPart(part);
        std::vector<d3d9::FakeDraw> draws = newDraws();
        // Mode 0 draws at once. Every other mode only queues the group for DrawZSD.
        EXPECT_EQ(draws.size(), mode == 0 ? 1u : 0u);
        EXPECT_EQ(renderer->zsd.groupCount, mode == 0 ? 0u : 1u);
        renderer->DrawZSD();
        // For mode 0, draws still holds the immediate draw. The next iteration's check of no draws
        // before DrawZSD also shows that DrawZSD after mode 0 added none.
        if (mode != 0) draws = newDraws();
        ASSERT_EQ(draws.size(), 1u);
        const d3d9::DeviceState& state = draws[0].state;
        // Queued groups draw with depth writes off and blending on; mode 0 keeps depth writes and
        // draws without blending.
        EXPECT_EQ(state.renderStates[D3DRS_ZWRITEENABLE], mode == 0 ? 1u : 0u);
        EXPECT_EQ(state.renderStates[D3DRS_ALPHABLENDENABLE], mode == 0 ? 0u : 1u);
        EXPECT_EQ(state.renderStates[D3DRS_SRCBLEND], factors[mode][0]);
        EXPECT_EQ(state.renderStates[D3DRS_DESTBLEND], factors[mode][1]);
        EXPECT_EQ(state.renderStates[D3DRS_FOGENABLE], 1u);
        EXPECT_EQ(state.renderStates[D3DRS_FOGCOLOR], 0x0000FFu);
        EXPECT_EQ(draws[0].indices, (std::vector<uint32_t>{0, 1, 2}));
    }
    // Blended groups must be triangle lists.
    TestPart part;
    TestGroup& group = addTriangle(part);
    setAnyOption(group, 0, 1);
    // A blended triangle strip goes through the fatal-error path, because only lists are queued.
    group.primitiveType = D3DPT_TRIANGLESTRIP;
    EXPECT_EQ(fatalText([&] { drawPart(part); }),
              "[L3DRenderer::_DrawAnimMotionInstance] alphaはこの形式に対応していない");
}

// The registers every type reads, worked out from the layouts.
struct ConstantCase {
    uint32_t kind;
    uint32_t type;
};
// Maps option kinds 0 to 5 to shader types, one type for each kind when there are enough units.
const ConstantCase kConstantCases[] = {
    {0, L3D_SHADER_NORMAL},       {1, L3D_SHADER_HIGHLIGHT},    {2, L3D_SHADER_FURLIGHT},
    {3, L3D_SHADER_TEXLIGHT},     {4, L3D_SHADER_TEXHIGHLIGHT}, {5, L3D_SHADER_TEXFURLIGHT},
};

TEST_F(L3DObjectDrawTest, EveryTypeLoadsItsConstantsWithWeights)
{
    start();
    // The unit light from start: (0, 3, 4) divided by 5.
    const LVec3 light{0, 0.6f, 0.8f};
    const LMat viewProj = product(translationMatrix(0, 0, 5), kProjection);
    // With weights, the eye comes from the view-projection alone, here (0, 0, -1), because the
    // part's matrix is not folded in.
    const LVec3 eye = clipOrigin(viewProj);
    const LMat bone = translationMatrix(4, 5, 6);
    for (const ConstantCase& c : kConstantCases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        TestPart part;
        part.matrices = {kTurned, bone};
        TestGroup& group = addTriangle(part, 2);
        setAnyOption(group, c.kind);
        drawPart(part);
        const d3d9::FakeDraw draw = newDraws().at(0);
        EXPECT_EQ(draw.state.vertexShader, shader(c.type, 2));
        // The first register of the part-matrix rows. The view-projection fills the four registers
        // before it, and the palette matrices follow the part's three rows.
        const int base = l3dShaderBaseRegisters[c.type];
        // With weights, c0 holds 1, fog scale, fog offset and the bone scale; each type's own
        // registers start at c1.
        std::vector<std::pair<int, Register>> expected{{0, reg(1, kFogScale, kFogOffset, L3D_SHADER_BONE_SCALE)}};
        switch (c.type) {
        case L3D_SHADER_NORMAL:
            expected.insert(expected.end(), {{1, reg(light, 0)}, {2, reg(kColorA)}, {3, reg(kColorB)}});
            break;
        case L3D_SHADER_HIGHLIGHT:
            expected.insert(expected.end(), {{1, reg(light, kSpecular)}, {2, reg(kColorA)}, {3, reg(kColorB)},
                                             {4, reg(eye, 0.5f)}});
            break;
        case L3D_SHADER_FURLIGHT:
            expected.insert(expected.end(), {{1, reg(light, kSpecular)}, {2, reg(kColorA)}, {3, reg(kColorB)},
                                             {4, reg(0, 0, 1, 0.5f)}});
            break;
        case L3D_SHADER_TEXLIGHT:
            expected.insert(expected.end(), {{1, reg(half(light), 0.5f)}, {2, reg(kFirst, 0, 0, 0)}});
            break;
        case L3D_SHADER_TEXHIGHLIGHT:
            expected.insert(expected.end(),
                            {{1, reg(light, kFirst)}, {2, reg(half(light), 0.5f)}, {3, reg(eye, kSecond)}});
            break;
        default:
            expected.insert(expected.end(), {{1, reg(half(light), 0.5f)}, {2, reg(0, 0, 1, 0.5f)},
                                             {3, reg(kFirst, kSecond, 0, 0)}});
            break;
        }
        // The view-projection takes four rows, while the part and each palette matrix take three,
        // with no fourth row.
        for (int r = 0; r < 4; ++r) expected.push_back({base - 4 + r, row(transposed(viewProj), r)});
        for (int r = 0; r < 3; ++r) {
            expected.push_back({base + r, row(transposed(kTurned), r)});
            expected.push_back({base + 3 + r, row(transposed(bone), r)});
        }
        expectRegisters(draw, expected);
    }
}

TEST_F(L3DObjectDrawTest, WithoutWeightsThePartsMatrixIsFoldedInAndASingularOneCountsAsIdentity)
{
    start();
    const LMat viewProj = product(translationMatrix(0, 0, 5), kProjection);
    // A quarter turn carries the light (0, 0.6, 0.8) to (0.6, 0, 0.8) in the
    // part's space; the fur vector (0, 0, 2) stays on z.
    const struct {
        LMat world;
        LVec3 light;
    } worlds[] = {{kTurned, {0.6f, 0, 0.8f}}, {kSingular, {0, 0.6f, 0.8f}}};
    for (const auto& w : worlds) {
        // Without weights, the part's matrix is multiplied into the view-projection, so a single
        // four-row transform goes to the shader.
        const LMat toClip = product(w.world, viewProj);
        const LMat transform = transposed(toClip);
        // For kSingular, toClip is singular, so clipOrigin gives (0, 0, 0) and the eye register
        // reads (0, 0, 0, 0.5).
        const LVec3 eye = clipOrigin(toClip);
        const LVec3& light = w.light;
        // The fog pair has its own register except where a type packs it into spare lanes: c1.yz
        // for the textured light type, c2.zw for the textured fur type.
        const Register fog = reg(kFogScale, kFogOffset, 0, 0);
        for (const ConstantCase& c : kConstantCases) {
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << (&w == &worlds[0] ? " turned" : " singular"));
            TestPart part;
            part.matrices = {w.world};
            setAnyOption(addTriangle(part), c.kind);
            drawPart(part);
            const d3d9::FakeDraw draw = newDraws().at(0);
            EXPECT_EQ(draw.state.vertexShader, shader(c.type, 0));
            std::vector<std::pair<int, Register>> expected;
            int first = 0;
            switch (c.type) {
            case L3D_SHADER_NORMAL:
                expected = {{0, reg(light, 0)}, {1, reg(kColorA)}, {2, reg(kColorB)}, {3, fog}};
                first = 4;
                break;
            case L3D_SHADER_HIGHLIGHT:
                expected = {{0, reg(light, kSpecular)}, {1, reg(kColorA)}, {2, reg(kColorB)}, {3, reg(eye, 0.5f)},
                            {4, fog}};
                first = 5;
                break;
            case L3D_SHADER_FURLIGHT:
                expected = {{0, reg(light, kSpecular)}, {1, reg(kColorA)}, {2, reg(kColorB)},
                            {3, reg(0, 0, 0.5f, 0.5f)}, {4, fog}};
                first = 5;
                break;
            case L3D_SHADER_TEXLIGHT:
                expected = {{0, reg(half(light), 0.5f)}, {1, reg(kFirst, kFogScale, kFogOffset, 0)}};
                first = 2;
                break;
            case L3D_SHADER_TEXHIGHLIGHT:
                expected = {{0, reg(light, kFirst)}, {1, reg(half(light), 0.5f)}, {2, reg(eye, kSecond)}, {3, fog}};
                first = 4;
                break;
            default:
                expected = {{0, reg(half(light), 0.5f)}, {1, reg(0, 0, 0.5f, 0.5f)},
                            {2, reg(kFirst, kSecond, kFogScale, kFogOffset)}};
                first = 3;
                break;
            }
            // first is the register after each type's own values, where the four transform rows
            // begin.
            for (int r = 0; r < 4; ++r) expected.push_back({first + r, row(transform, r)});
            expectRegisters(draw, expected);
        }
    }
}

TEST_F(L3DObjectDrawTest, DefaultMaterialsTakeTheDrawsColoursAndAHiddenPartDoesNothing)
{
    start();
    TestPart part;
    TestGroup& group = addTriangle(part);
    // The default option is shared and not owned by the group. A group with hasMaterial false
    // draws with the same default.
    group.material.CreateDefault(*renderer);
    EXPECT_FALSE(group.material.option.IsOwning());
    TestGroup& bare = addTriangle(part);
    bare.hasMaterial = false;
    const float light[4] = {1, 0.5f, 0.25f, 1};
    const float ambient[4] = {0.125f, 0, 0, 1};
    L3DObjectInstance instance;
    instance.parts = {&part};
    renderer->DrawObjectInstance(light, ambient, instance);
    const std::vector<d3d9::FakeDraw> draws = newDraws();
    ASSERT_EQ(draws.size(), 2u);
    // Under the default material the draw's light colour becomes colour A (c1) and its ambient
    // colour becomes colour B (c2), for both groups.
    for (const auto& draw : draws) expectRegisters(draw, {{1, reg(light)}, {2, reg(ambient)}});

    part.hidden = true;
    // Hidden even with a blended, outlined group added: nothing is drawn, nothing is queued and
    // nothing is counted.
    setAnyOption(addTriangle(part), 0, 2, 0.5f);
    renderer->DrawObjectInstance(light, ambient, instance);
    EXPECT_TRUE(newDraws().empty());
    EXPECT_EQ(renderer->zsd.groupCount, 0u);
    EXPECT_EQ(renderer->alphaUsedCount, 0u);
}

TEST_F(L3DObjectDrawTest, OutlinesFollowEveryOpaqueGroupWithCounterClockwiseCullingAndAScaleOncePerCamera)
{
    start();
    TestPart part;
    part.matrices = {kTurned, translationMatrix(4, 5, 6)};
    // Outline widths 0.1, none and 0.2. The edge draws follow all three group draws, in group
    // order, and the group without a width gets none.
    setAnyOption(addTriangle(part), 0, 0, 0.1f);
    setAnyOption(addTriangle(part), 0);
    setAnyOption(addTriangle(part, 2), 0, 0, 0.2f);
    part.groups[0]->material.option->color[0] = 0.5f;
    drawPart(part);
    std::vector<d3d9::FakeDraw> draws = newDraws();
    ASSERT_EQ(draws.size(), 5u);
    EXPECT_EQ(draws[0].state.vertexShader, shader(L3D_SHADER_NORMAL, 0));
    EXPECT_EQ(draws[1].state.vertexShader, shader(L3D_SHADER_NORMAL, 0));
    EXPECT_EQ(draws[2].state.vertexShader, shader(L3D_SHADER_NORMAL, 2));
    EXPECT_EQ(draws[3].state.vertexShader, shader(L3D_SHADER_EDGE, 0));
    EXPECT_EQ(draws[4].state.vertexShader, shader(L3D_SHADER_EDGE, 2));
    // Edge draws cull counter-clockwise faces, unlike the groups themselves.
    for (int i = 3; i < 5; ++i) EXPECT_EQ(draws[i].state.renderStates[D3DRS_CULLMODE], uint32_t(D3DCULL_CCW));
    // The projection scales y by 3 and x by 2: the near corner (1, 1) lies at
    // (1/2, 1/3), so the width upwards is the width times 1.5.
    const LMat viewProj = product(translationMatrix(0, 0, 5), kProjection);
    const LMat transform = transposed(product(kTurned, viewProj));
    // The unskinned edge layout: c0 holds the width and the width scaled for y, c1 the outline
    // colour, c2 the fog pair, and c3 to c6 the folded transform.
    std::vector<std::pair<int, Register>> plain{
        {0, reg(0.1f, 0.15f, 0, 0)}, {1, reg(0.5f, 0, 0, 0)}, {2, reg(kFogScale, kFogOffset, 0, 0)}};
    for (int r = 0; r < 4; ++r) plain.push_back({3 + r, row(transform, r)});
    expectRegisters(draws[3], plain);
    // The skinned edge layout: the view-projection at c3 to c6, the part rows at c7 to c9 and the
    // palette matrix at c10 to c12.
    std::vector<std::pair<int, Register>> skinned{
        {0, reg(1, kFogScale, kFogOffset, L3D_SHADER_BONE_SCALE)}, {1, reg(0.2f, 0.3f, 0, 0)}};
    for (int r = 0; r < 4; ++r) skinned.push_back({3 + r, row(transposed(viewProj), r)});
    for (int r = 0; r < 3; ++r) {
        skinned.push_back({7 + r, row(transposed(kTurned), r)});
        skinned.push_back({10 + r, row(transposed(translationMatrix(4, 5, 6)), r)});
    }
    expectRegisters(draws[4], skinned);

    // A projection changed behind the camera's back keeps the scale; a new
    // camera takes the new one.
    renderer->projection.m[1][1] = 6;
    drawPart(part);
    expectRegisters(newDraws().at(3), {{0, reg(0.1f, 0.15f, 0, 0)}});
    renderer->SetViewProj(translationMatrix(0, 0, 5), renderer->projection);
    drawPart(part);
    expectRegisters(newDraws().at(3), {{0, reg(0.1f, 0.3f, 0, 0)}});
}

TEST_F(L3DObjectDrawTest, BuffersAreBoundOnlyOnChangeAndCopiesAreDrawnFromMemory)
{
    start();
    TestPart part;
    TestGroup& first = addTriangle(part);
    TestGroup& second = addTriangle(part);
    setAnyOption(first, 0);
    setAnyOption(second, 0);
    first.makeBuffers(*device);
    second.makeBuffers(*device);
    // Keeps only the stream, index and draw calls made since the mark, strips the object prefix
    // from each name, and resets the mark so that each use sees only new calls.
    const auto methods = [&] {
        std::vector<std::string> names;
        for (const std::string& call : callsSinceMark()) {
            const std::string name = call.substr(0, call.find('('));
            if (name.find("Stream") != std::string::npos || name.find("Indices") != std::string::npos ||
                name.find("Draw") != std::string::npos)
                names.push_back(name.substr(name.find('.') + 1));
        }
        markCalls();
        return names;
    };
    markCalls();
    drawPart(part);
    EXPECT_EQ(methods(), (std::vector<std::string>{"SetStreamSource", "SetIndices", "DrawIndexedPrimitive",
                                                   "SetStreamSource", "SetIndices", "DrawIndexedPrimitive"}));
    // The second group alone: its buffers are still bound.
    part.groups.erase(part.groups.begin());
    // The remaining group's buffers are still bound from its earlier draw, so only the draw call
    // is issued.
    drawPart(part);
    EXPECT_EQ(methods(), (std::vector<std::string>{"DrawIndexedPrimitive"}));
    // Changed vertices come from the group's copy, which unbinds the buffers.
    second.flags = L3D_MATGROUP_DRAW_COPY;
    // A draw from memory unbinds the stream, so the next buffered draw of the same group binds its
    // buffers again.
    drawPart(part);
    second.flags = 0;
    drawPart(part);
    EXPECT_EQ(methods(), (std::vector<std::string>{"DrawIndexedPrimitiveUP", "SetStreamSource", "SetIndices",
                                                   "DrawIndexedPrimitive"}));
    // The buffered draw uses a stride of 56 bytes per vertex.
    EXPECT_EQ(system->draws.back().stride, 56u);
    // In software vertex processing every group is drawn from memory.
    device->capabilities &= ~L3D_DEVCAPS_VERTEXSHADER;
    drawPart(part);
    EXPECT_EQ(methods(), (std::vector<std::string>{"DrawIndexedPrimitiveUP"}));
    EXPECT_TRUE(system->draws.back().state.softwareVertexProcessing);
    EXPECT_EQ(device->state.streamSource, nullptr);
}

TEST_F(L3DObjectDrawTest, BlendedGroupsSortByWhereThePartPutsThemAndDrawWithTheirOwnBones)
{
    start();
    // Two parts whose blended groups both sit at their part's origin: the
    // far part, drawn second, comes first. Each skins with its own bone.
    TestPart nearPart("near");
    // Matrix 0 places each part along z, and matrix 1 is its palette bone, which shifts x by 1 for
    // the near part and by 2 for the far part.
    nearPart.matrices = {translationMatrix(0, 0, 10), translationMatrix(1, 0, 0)};
    TestPart farPart("far");
    farPart.matrices = {translationMatrix(0, 0, 100), translationMatrix(2, 0, 0)};
    for (TestPart* part : {&nearPart, &farPart}) {
        TestGroup& group = addTriangle(*part, 2);
        setAnyOption(group, 0, 1);
    }
    L3DObjectInstance instance;
    instance.parts = {&nearPart, &farPart};
    renderer->DrawObjectInstance(kColorA, kColorB, instance);
    // alphaUsedCount counts the queued groups, and DrawZSD empties the queue.
    EXPECT_EQ(renderer->alphaUsedCount, 2u);
    renderer->DrawZSD();
    EXPECT_EQ(renderer->alphaUsedCount, 0u);
    const std::vector<d3d9::FakeDraw> draws = newDraws();
    ASSERT_EQ(draws.size(), 2u);
    // The normal type with weights has its bones from c8 on; the palette
    // entry's translation is the fourth column, c11.w.
    EXPECT_EQ(draws[0].state.vertexShaderConstants[8][3], 0.0f);
    // Row 2 of the far part's transposed matrix ends in its z of 100, and the palette row c11 ends
    // in that part's bone x of 2, so the far group was drawn first and with its own bone.
    EXPECT_EQ(draws[0].state.vertexShaderConstants[10][3], 100.0f);
    EXPECT_EQ(draws[0].state.vertexShaderConstants[11][3], 2.0f);
    EXPECT_EQ(draws[1].state.vertexShaderConstants[10][3], 10.0f);
    EXPECT_EQ(draws[1].state.vertexShaderConstants[11][3], 1.0f);
}

TEST_F(L3DObjectDrawTest, PalettesMustNameThePartsMatricesAndFitTheConstants)
{
    start();
    TestPart part("arm");
    part.matrices = {identityMatrix(), identityMatrix()};
    TestGroup& group = addTriangle(part, 2);
    setAnyOption(group, 0);
    // Palette entry 2 names a matrix the part does not have, since it has matrices 0 and 1 only.
    group.palette = {1, 2};
    EXPECT_EQ(fatalText([&] { drawPart(part); }),
              "[L3DRenderer::_DrawAnimMotionInstance] パーツ\"arm\"のボーンパレットの行列番号(2)が行列数(2)を超えている");
    // 8 + 3 + 3 x 82 = 257 registers for the normal type: one too many.
    group.palette.assign(82, 1);
    EXPECT_EQ(fatalText([&] { drawPart(part); }),
              "[L3DRenderer::_DrawAnimMotionInstance] パーツ\"arm\"のボーンパレット(82)がシェーダ定数に収まらない");
    // 8 + 3 + 3 x 81 = 254 registers, which fits.
    group.palette.assign(81, 1);
    drawPart(part);
    EXPECT_EQ(newDraws().size(), 1u);
    part.matrices.clear();
    // A part with no matrices at all goes through the fatal-error path.
    EXPECT_EQ(fatalText([&] { drawPart(part); }), "[L3DRenderer::_DrawAnimMotionInstance] パーツ\"arm\"に行列がない");
}

TEST_F(L3DObjectDrawTest, SoftwareSkinningSumsTheStoredWeights)
{
    start();
    const LMat matrices[3] = {translationMatrix(10, 0, 0), translationMatrix(0, 20, 0), translationMatrix(0, 0, 30)};
    const uint32_t palette[2] = {2, 1};
    const LMat view = translationMatrix(0, 0, 1);
    // The view is applied to each vertex along with its bones, which is why every expected z below
    // includes the view's +1.
    L3D_RENDERER_VERTEX vertices[2] = {testVertex(1, 1, 1), testVertex(2, 2, 2)};
    // Bone bytes: 0 the part, 1 palette entry 0 (matrix 2), 2 entry 1
    // (matrix 1), 3 past the palette: the part again.
    const struct {
        uint32_t weights;
        uint8_t bones[4];
        float weight[4];
        LVec3 first;
    } cases[] = {
        {0, {1, 1, 1, 1}, {1, 1, 1, 1}, {11, 1, 2}},
        {1, {1, 0, 0, 0}, {0.5f, 0, 0, 0}, {1, 1, 32}},
        {2, {1, 2, 0, 0}, {0.3f, 0.3f, 0, 0}, {0.6f, 6.6f, 10.2f}},
        {3, {3, 0, 2, 0}, {0.5f, 0.25f, 0.25f, 0}, {8.5f, 6, 2}},
        {4, {0, 0, 0, 0}, {0.25f, 0.25f, 0.25f, 0.25f}, {11, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.weights << " weights");
        for (auto& v : vertices) {
            std::copy(c.bones, c.bones + 4, v.bones);
            std::copy(c.weight, c.weight + 4, v.weights);
        }
        // Each used bone's matrix is combined with the view, weighted by its stored weight, and
        // the results are summed. The weights are not renormalised: two weights of 0.3 give 0.3 x
        // (1, 1, 32) + 0.3 x (1, 21, 2) = (0.6, 6.6, 10.2). With one weight the stored 0.5 is not
        // applied, and with no weights the bone bytes are ignored.
        const L3D_RENDERER_VERTEX* skinned = renderer->ProcessVertexPoses(
            L3D_RENDERER_VERTEXSET{vertices, 2, c.weights}, L3D_RENDERER_PALETTE{2, palette}, matrices, 3, view);
        EXPECT_NEAR(skinned[0].position.x, c.first.x, 1e-5);
        EXPECT_NEAR(skinned[0].position.y, c.first.y, 1e-5);
        EXPECT_NEAR(skinned[0].position.z, c.first.z, 1e-5);
    }
    EXPECT_EQ(fatalText([&] {
                  // Five weights goes through the fatal-error path.
                  renderer->ProcessVertexPoses(L3D_RENDERER_VERTEXSET{vertices, 2, 5}, L3D_RENDERER_PALETTE{0, nullptr},
                                               matrices, 3, view);
              }),
              "[L3DRenderer::ProcessVertexPoses] サポートしていないボーン数(5)");
    EXPECT_EQ(fatalText([&] {
                  // A matrix count of 0 goes through the fatal-error path even when there are no
                  // weights.
                  renderer->ProcessVertexPoses(L3D_RENDERER_VERTEXSET{vertices, 2, 0}, L3D_RENDERER_PALETTE{0, nullptr},
                                               matrices, 0, view);
              }),
              "[L3DRenderer::ProcessVertexPoses] matcountが0");
    EXPECT_EQ(fatalText([&] {
                  // Palette entry 0 names matrix 2, but only two matrices are passed, so the call
                  // goes through the fatal-error path.
                  renderer->ProcessVertexPoses(L3D_RENDERER_VERTEXSET{vertices, 2, 1}, L3D_RENDERER_PALETTE{2, palette},
                                               matrices, 2, view);
              }),
              "[L3DRenderer::ProcessVertexPoses] パレットの行列番号(2)が行列数(2)を超えている");
}

} // namespace
