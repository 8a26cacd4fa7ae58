/*
 * Draws through the GlDrawTest device and reads pixels back to check that the OpenGL driver
 * reproduces Direct3D 9 drawing: cull winding, blend factors, alpha test, texture stage combiners,
 * vertex fog, depth, colour write masks, base vertex and start index, discard locks, skinning
 * through shader constants, multi-stream declarations and untransformed positions. Expected blends
 * come from a float model of the blend equation (colourOf, factor, blended) and are compared
 * within one step per channel. Most quads sit at a -0.5 offset, which under Direct3D 9's
 * pixel-centre rule lines their edges up with pixel boundaries. The last test counts, through
 * GlDeviceDriver::unpreparedDraws, the draws whose states the driver had not met before.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "platform/d3d/gl/gl_device_driver.h"
#include "tests/platform/d3d/gl/gl_device_fixture.h"

namespace {

// Every test here starts with a drawing device whose target is cleared to opaque black.
class GlDrawTest : public GlDeviceTest {
protected:
    void SetUp() override
    {
        GlDeviceTest::SetUp();
        // A skipped base SetUp ends here, so no drawing device is made for a skipped test.
        if (IsSkipped()) return;
        createDrawingDevice();
        clear(0xFF000000);
    }

    // Reads the whole target for one pixel; tests that check several pixels call readBack once
    // instead.
    uint32_t pixelAt(uint32_t x, uint32_t y) { return at(readBack(), x, y); }
};

TEST_F(GlDrawTest, CullModesFollowDirect3DsScreenWinding)
{
    // Left: clockwise on screen (top, bottom right, bottom left); right:
    // counter-clockwise.
    const GlTestVertex triangles[6] = {
        vertex(8, 2, 0xFFFF0000),  vertex(14, 14, 0xFFFF0000), vertex(2, 14, 0xFFFF0000),
        vertex(24, 2, 0xFF00FF00), vertex(18, 14, 0xFF00FF00), vertex(30, 14, 0xFF00FF00),
    };
    const uint16_t indices[6] = {0, 1, 2, 3, 4, 5};
    struct Case {
        uint32_t cull;
        bool clockwiseDrawn;
        bool counterClockwiseDrawn;
    };
    // D3DCULL_CW drops triangles wound clockwise on screen and D3DCULL_CCW counter-clockwise ones;
    // D3DCULL_NONE keeps both.
    const Case cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_CW, false, true}, {D3DCULL_CCW, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cull);
        clear(0xFF000000);
        device->SetRenderState(D3DRS_CULLMODE, c.cull);
        drawTriangles(triangles, 6, indices, 2);
        const std::vector<uint32_t> pixels = readBack();
        // (8, 10) lies inside the left triangle, whose edges at y = 10 run from x = 4 to x = 12,
        // and (24, 10) inside its mirror on the right.
        EXPECT_EQ(at(pixels, 8, 10), c.clockwiseDrawn ? 0xFFFF0000u : 0xFF000000u);
        EXPECT_EQ(at(pixels, 24, 10), c.counterClockwiseDrawn ? 0xFF00FF00u : 0xFF000000u);
    }
}

// Channels as floats from 0 to 1.
struct Colour {
    float r, g, b, a;
};

// Scales each byte from channels() by 1 / 255, so 0x80 becomes about 0.502.
Colour colourOf(uint32_t argb)
{
    const Rgba c = channels(argb);
    return Colour{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

// Per-channel factor of a blend mode, computed from the unblended source and destination; modes
// without a case give zero.
Colour factor(uint32_t blend, const Colour& source, const Colour& destination)
{
    switch (blend) {
    case D3DBLEND_ZERO: return {0, 0, 0, 0};
    case D3DBLEND_ONE: return {1, 1, 1, 1};
    case D3DBLEND_SRCALPHA: return {source.a, source.a, source.a, source.a};
    case D3DBLEND_INVSRCALPHA: return {1 - source.a, 1 - source.a, 1 - source.a, 1 - source.a};
    case D3DBLEND_DESTCOLOR: return destination;
    case D3DBLEND_INVDESTCOLOR: return {1 - destination.r, 1 - destination.g, 1 - destination.b, 1 - destination.a};
    default: return {0, 0, 0, 0};
    }
}

// Models source x source factor + destination x destination factor for each channel, clamped to
// [0, 1] and rounded to the nearest byte. For SRCALPHA, INVSRCALPHA with the test's colours, red
// is 1.0 x 0.502 + 0.251 x 0.498 = 0.627, and 0.627 x 255 rounds to 160 = 0xA0.
uint32_t blended(uint32_t sourceArgb, uint32_t destinationArgb, uint32_t sourceBlend, uint32_t destinationBlend)
{
    const Colour s = colourOf(sourceArgb), d = colourOf(destinationArgb);
    const Colour fs = factor(sourceBlend, s, d), fd = factor(destinationBlend, s, d);
    const auto channel = [](float source, float fSource, float destination, float fDestination) {
        const float value = std::clamp(source * fSource + destination * fDestination, 0.0f, 1.0f);
        return static_cast<uint32_t>(std::lround(value * 255.0f));
    };
    // Alpha is blended with the same factors as the colour, so the written alpha depends on the
    // mode too.
    return channel(s.a, fs.a, d.a, fd.a) << 24 | channel(s.r, fs.r, d.r, fd.r) << 16 |
           channel(s.g, fs.g, d.g, fd.g) << 8 | channel(s.b, fs.b, d.b, fd.b);
}

TEST_F(GlDrawTest, BlendModesOfTheRendererSpritesAndEffects)
{
    const uint32_t destination = 0xC0406080;
    const uint32_t source = 0x80FF2010;
    const std::pair<uint32_t, uint32_t> modes[] = {
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}, {D3DBLEND_SRCALPHA, D3DBLEND_ONE},
        {D3DBLEND_ONE, D3DBLEND_INVSRCALPHA},      {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO},
        {D3DBLEND_INVDESTCOLOR, D3DBLEND_INVSRCALPHA}, {D3DBLEND_DESTCOLOR, D3DBLEND_ONE},
        {D3DBLEND_ONE, D3DBLEND_ZERO},
    };
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    // Alpha is taken from arg2, which at stage 0 defaults to the diffuse colour, so the quad's
    // 0x80 reaches the blend unchanged.
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    for (auto [sourceBlend, destinationBlend] : modes) {
        SCOPED_TRACE(testing::Message() << sourceBlend << " " << destinationBlend);
        clear(destination);
        device->SetRenderState(D3DRS_SRCBLEND, sourceBlend);
        device->SetRenderState(D3DRS_DESTBLEND, destinationBlend);
        drawQuad(0, 0, 4, 4, source);
        // A tolerance of one step per channel lets the driver's rounding differ from the float
        // model.
        EXPECT_TRUE(nearColour(pixelAt(2, 2), blended(source, destination, sourceBlend, destinationBlend), 1));
    }
}

TEST_F(GlDrawTest, AlphaTestComparesTheFinalAlphaWithTheReference)
{
    struct Case {
        bool enabled;
        uint32_t func;
        uint32_t reference;
        uint32_t alpha;
        bool drawn;
    };
    // ALPHAFUNC compares the fragment's alpha, as the left operand, with ALPHAREF: LESS with 0x80
    // passes 0x7F and rejects 0x80, NEVER rejects even 0xFF, and with the test off even alpha 0 is
    // drawn.
    const Case cases[] = {
        {true, D3DCMP_GREATER, 0, 0x00, false}, {true, D3DCMP_GREATER, 0, 0x01, true},
        {true, D3DCMP_LESS, 0x80, 0x7F, true},  {true, D3DCMP_LESS, 0x80, 0x80, false},
        {true, D3DCMP_EQUAL, 0x40, 0x40, true}, {true, D3DCMP_NEVER, 0, 0xFF, false},
        {false, D3DCMP_NEVER, 0, 0x00, true},
    };
    // Alpha comes only from the diffuse colour, so each case sets exactly the alpha that is
    // tested.
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.func << " " << c.reference << " " << c.alpha);
        clear(0xFFFF0000);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, c.enabled);
        device->SetRenderState(D3DRS_ALPHAFUNC, c.func);
        device->SetRenderState(D3DRS_ALPHAREF, c.reference);
        drawQuad(0, 0, 4, 4, c.alpha << 24 | 0x0000FF);
        // Blending is off, so a passing fragment writes its own alpha and blue exactly; a rejected
        // one leaves the red clear.
        EXPECT_EQ(pixelAt(1, 1), c.drawn ? (c.alpha << 24 | 0x0000FF) : 0xFFFF0000u);
    }
}

TEST_F(GlDrawTest, TextureStagesCombineTextureDiffuseAndFactor)
{
    const uint32_t texel = 0xFF804020;
    const uint32_t diffuse = 0x80FF8040;
    const uint32_t second = 0xFF101010;
    // Stage 0 samples texel, stage 1 samples second, and the texture factor is opaque green.
    bindTexture(makeArgbTexture(1, 1, {texel}), 0);
    bindTexture(makeArgbTexture(1, 1, {second}), 1);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF00FF00);
    struct Stage {
        uint32_t colourOp, colourArg1, colourArg2, alphaOp, alphaArg1, alphaArg2;
    };
    struct Case {
        const char* name;
        Stage first;
        Stage next;
        uint32_t expected;
    };
    // Disabling a stage ends the chain there; with stage 0 off the diffuse colour comes out
    // untouched.
    const Stage off{D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT};
    // Modulate multiplies channels as fractions of 255: texel 0xFF804020 x diffuse 0x80FF8040
    // gives alpha 0xFF x 0x80 -> 0x80, red 0x80, green 0x40 x 0x80 / 255 = 32.1 -> 0x20 and blue
    // 0x20 x 0x40 / 255 = 8.03 -> 0x08, hence 0x80802008.
    const Stage modulate{D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE,
                         D3DTA_DIFFUSE};
    // Products of 8-bit channels round to the nearest value.
    const Case cases[] = {
        {"modulate", modulate, off, 0x80802008},
        {"add", {D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE}, off, 0xFFFFC060},
        {"select texture",
         {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE},
         off,
         texel},
        {"select diffuse",
         {D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE},
         off,
         diffuse},
        {"texture factor",
         {D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE},
         off,
         0x8000FF00},
        {"stage one adds its texture",
         modulate,
         {D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT},
         0x80903018},
        {"disabled stage zero passes diffuse", off, off, diffuse},
    };
    // Both stages are set in full for every case, so no setting carries over from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint32_t stage = 0; stage < 2; ++stage) {
            const Stage& s = stage == 0 ? c.first : c.next;
            device->SetTextureStageState(stage, D3DTSS_COLOROP, s.colourOp);
            device->SetTextureStageState(stage, D3DTSS_COLORARG1, s.colourArg1);
            device->SetTextureStageState(stage, D3DTSS_COLORARG2, s.colourArg2);
            device->SetTextureStageState(stage, D3DTSS_ALPHAOP, s.alphaOp);
            device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, s.alphaArg1);
            device->SetTextureStageState(stage, D3DTSS_ALPHAARG2, s.alphaArg2);
        }
        // Add saturates: red 0x80 + 0xFF and alpha 0xFF + 0x80 clamp to 0xFF, giving 0xFFFFC060;
        // in the two-stage case stage one adds second's 0x10 to each colour channel of 0x80802008
        // and multiplies alpha by 0xFF, giving 0x80903018.
        drawQuad(0, 0, 4, 4, diffuse);
        EXPECT_TRUE(nearColour(pixelAt(1, 1), c.expected, 1));
    }
}

TEST_F(GlDrawTest, AStageWithoutATexturePassesTheDiffuseColour)
{
    // Direct3D's default stage 0 (colour texture x current, alpha texture)
    // without a texture ends the chain at once.
    drawQuad(0, 0, 4, 4, 0x80336699);
    // With no texture bound, the quad's colour, alpha included, comes out unchanged.
    EXPECT_EQ(pixelAt(1, 1), 0x80336699u);

    // A later stage that adds a texture it lacks leaves the result alone.
    bindTexture(makeArgbTexture(1, 1, {0xFF808080}), 0);
    // Stage 0 now modulates both colour and alpha: grey 0x80 x white stays 0x80 per channel and
    // alpha 0xFF x 0xFF stays 0xFF.
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    drawQuad(0, 0, 4, 4, 0xFFFFFFFF);
    EXPECT_EQ(pixelAt(1, 1), 0xFF808080u);

    // Read as a second argument, a missing texture is opaque black.
    device->SetTexture(0, nullptr);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
    drawQuad(0, 0, 4, 4, 0x80336699);
    // Adding black leaves 0x336699, and alpha selects the missing texture's opaque 0xFF instead of
    // the diffuse 0x80.
    EXPECT_EQ(pixelAt(1, 1), 0xFF336699u);
}

TEST_F(GlDrawTest, VertexFogMixesTowardsTheFogColour)
{
    device->SetRenderState(D3DRS_FOGCOLOR, 0x000000FF);
    struct Case {
        bool enabled;
        float fog;
        uint32_t expected;
    };
    // Each case's fog value goes to setScreenConstants; 1 keeps the vertex colour, 0 gives the fog
    // colour, and 0.5 mixes red 0xFF and blue 0xFF to about 0x80 each. The value -2 ends as full
    // fog like 0, and with fog off the value is ignored.
    const Case cases[] = {{true, 1.0f, 0xFFFF0000}, {true, 0.5f, 0xFF800080}, {true, 0.0f, 0xFF0000FF},
                          {false, 0.0f, 0xFFFF0000}, {true, -2.0f, 0xFF0000FF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fog);
        device->SetRenderState(D3DRS_FOGENABLE, c.enabled);
        setScreenConstants(kSize, kSize, c.fog);
        drawQuad(0, 0, 4, 4, 0xFFFF0000);
        EXPECT_TRUE(nearColour(pixelAt(1, 1), c.expected, 1));
    }
}

TEST_F(GlDrawTest, DepthTestAndDepthWrites)
{
    struct Case {
        uint32_t zEnable;
        uint32_t nearWrites;
        uint32_t expected;
    };
    // Near green first, then far red over it.
    const Case cases[] = {{D3DZB_TRUE, 1, 0xFF00FF00}, {D3DZB_TRUE, 0, 0xFFFF0000}, {D3DZB_FALSE, 1, 0xFFFF0000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zEnable << " " << c.nearWrites);
        clear(0xFF000000);
        device->SetRenderState(D3DRS_ZENABLE, c.zEnable);
        device->SetRenderState(D3DRS_ZWRITEENABLE, c.nearWrites);
        // Green at depth 0.2 writes depth only when nearWrites is 1; red at 0.8 follows with
        // writes on, and fails the depth test only where green wrote its nearer depth.
        drawQuad(0, 0, 8, 8, 0xFF00FF00, 0, 0, 1, 1, 0.2f);
        device->SetRenderState(D3DRS_ZWRITEENABLE, 1);
        drawQuad(0, 0, 8, 8, 0xFFFF0000, 0, 0, 1, 1, 0.8f);
        EXPECT_EQ(pixelAt(4, 4), c.expected);
    }
}

TEST_F(GlDrawTest, ClearsLeaveTheWriteMaskOfDraws)
{
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0x1);  // red only
    clear(0xFF0000FF);
    drawQuad(0, 0, 4, 4, 0xFFFFFFFF);
    // The blue clear reached the target despite the red-only mask, while the white quad changed
    // only red, so the draw still had the mask after the clear: 0xFF0000FF becomes 0xFFFF00FF.
    EXPECT_EQ(pixelAt(1, 1), 0xFFFF00FFu);
}

TEST_F(GlDrawTest, BufferDrawsHonourTheBaseVertexAndTheStartIndex)
{
    GlTestVertex vertices[8];
    for (int q = 0; q < 2; ++q) {
        // Quad 0 is red from x -0.5 to 3.5 and quad 1 green from 7.5 to 11.5; they cover pixels 0
        // to 3 and 8 to 11.
        const float x = q * 8.0f - 0.5f;
        const uint32_t colour = q ? 0xFF00FF00 : 0xFFFF0000;
        vertices[q * 4 + 0] = vertex(x, -0.5f, colour);
        vertices[q * 4 + 1] = vertex(x, 3.5f, colour);
        vertices[q * 4 + 2] = vertex(x + 4, -0.5f, colour);
        vertices[q * 4 + 3] = vertex(x + 4, 3.5f, colour);
    }
    // The first six indices, all 9, lie beyond the eight vertices; only a draw that starts at
    // index 6 avoids them.
    const uint16_t indices[12] = {9, 9, 9, 9, 9, 9, 0, 2, 1, 1, 2, 3};
    IDirect3DVertexBuffer9* vertexBuffer = nullptr;
    IDirect3DIndexBuffer9* indexBuffer = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(sizeof vertices, D3DUSAGE_WRITEONLY, kRendererFvf, D3DPOOL_MANAGED,
                                         &vertexBuffer, nullptr),
              D3D_OK);
    ASSERT_EQ(device->CreateIndexBuffer(sizeof indices, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                        &indexBuffer, nullptr),
              D3D_OK);
    void* data = nullptr;
    ASSERT_EQ(vertexBuffer->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, vertices, sizeof vertices);
    vertexBuffer->Unlock();
    ASSERT_EQ(indexBuffer->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, indices, sizeof indices);
    indexBuffer->Unlock();
    device->SetStreamSource(0, vertexBuffer, 0, sizeof(GlTestVertex));
    device->SetIndices(indexBuffer);
    // The buffers are released while bound; the draw below relies on the bindings keeping them
    // alive.
    vertexBuffer->Release();
    indexBuffer->Release();

    ASSERT_EQ(device->BeginScene(), D3D_OK);
    // Base vertex 4 and start index 6 read indices 0, 2, 1, 1, 2, 3 as vertices 4 to 7, the green
    // quad; the red quad must not appear at (1, 1).
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 0, 4, 6, 2), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    const std::vector<uint32_t> pixels = readBack();
    EXPECT_EQ(at(pixels, 1, 1), 0xFF000000u);
    EXPECT_EQ(at(pixels, 9, 1), 0xFF00FF00u);
}

// Each buffer a draw reads keeps its own vertex set-up; a buffer made after
// another went may get its OpenGL name and must not be read through the set-up
// of the one before.
TEST_F(GlDrawTest, DrawsReadTheBufferBoundNowEvenWhenANewOneTakesAnOldName)
{
    const auto makeQuad = [&](float x, uint32_t colour, IDirect3DVertexBuffer9*& buffer) {
        const GlTestVertex vertices[4] = {vertex(x, -0.5f, colour), vertex(x, 3.5f, colour),
                                          vertex(x + 4, -0.5f, colour), vertex(x + 4, 3.5f, colour)};
        ASSERT_EQ(device->CreateVertexBuffer(sizeof vertices, D3DUSAGE_WRITEONLY, kRendererFvf, D3DPOOL_MANAGED,
                                             &buffer, nullptr),
                  D3D_OK);
        void* data = nullptr;
        ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, vertices, sizeof vertices);
        buffer->Unlock();
    };
    const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
    IDirect3DIndexBuffer9* indexBuffer = nullptr;
    ASSERT_EQ(device->CreateIndexBuffer(sizeof indices, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                        &indexBuffer, nullptr),
              D3D_OK);
    void* data = nullptr;
    ASSERT_EQ(indexBuffer->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, indices, sizeof indices);
    indexBuffer->Unlock();
    device->SetIndices(indexBuffer);
    indexBuffer->Release();
    const auto drawFrom = [&](IDirect3DVertexBuffer9* buffer) {
        device->SetStreamSource(0, buffer, 0, sizeof(GlTestVertex));
        EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    };

    IDirect3DVertexBuffer9* left = nullptr;
    IDirect3DVertexBuffer9* right = nullptr;
    IDirect3DVertexBuffer9* replacement = nullptr;
    makeQuad(-0.5f, 0xFFFF0000, left);
    makeQuad(7.5f, 0xFF00FF00, right);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    // Both buffers are drawn twice before left goes, so the driver has set up each of them.
    for (int round = 0; round < 2; ++round) {
        drawFrom(left);
        drawFrom(right);
    }
    // Unbinding before the release leaves no binding on left, so its OpenGL name may be freed and
    // handed to replacement.
    device->SetStreamSource(0, nullptr, 0, 0);
    left->Release();
    makeQuad(-0.5f, 0xFF0000FF, replacement);
    drawFrom(replacement);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    device->SetStreamSource(0, nullptr, 0, 0);
    replacement->Release();
    right->Release();
    const std::vector<uint32_t> pixels = readBack();
    // Blue at (1, 1) shows the replacement's data was read, not left's red; right's green at (9,
    // 1) stays.
    EXPECT_EQ(at(pixels, 1, 1), 0xFF0000FFu);
    EXPECT_EQ(at(pixels, 9, 1), 0xFF00FF00u);
}

TEST_F(GlDrawTest, DiscardLocksOfDynamicBuffersLeaveEarlierDrawsAlone)
{
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(4 * sizeof(GlTestVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                         kRendererFvf, D3DPOOL_DEFAULT, &buffer, nullptr),
              D3D_OK);
    IDirect3DIndexBuffer9* indices = nullptr;
    ASSERT_EQ(device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr), D3D_OK);
    const uint16_t quad[6] = {0, 2, 1, 1, 2, 3};
    void* data = nullptr;
    indices->Lock(0, 0, &data, 0);
    std::memcpy(data, quad, sizeof quad);
    indices->Unlock();
    device->SetIndices(indices);
    device->SetStreamSource(0, buffer, 0, sizeof(GlTestVertex));
    indices->Release();
    // buffer is still locked and drawn below after this Release, relying on the stream binding
    // keeping it alive.
    buffer->Release();

    ASSERT_EQ(device->BeginScene(), D3D_OK);
    for (int q = 0; q < 3; ++q) {
        const float x = q * 8.0f - 0.5f;
        // Round q writes 0xFF << 8q into the opaque colour: blue at x 0 to 3, green at 8 to 11,
        // then red at 16 to 19.
        const uint32_t colour = 0xFF000000 | 0xFFu << (8 * q);
        const GlTestVertex corners[4] = {vertex(x, -0.5f, colour), vertex(x, 3.5f, colour), vertex(x + 4, -0.5f, colour),
                                         vertex(x + 4, 3.5f, colour)};
        // Each DISCARD lock may hand out fresh storage; all three quads showing at once proves a
        // lock did not change the corners of a draw already issued.
        ASSERT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
        std::memcpy(data, corners, sizeof corners);
        ASSERT_EQ(buffer->Unlock(), D3D_OK);
        ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    }
    ASSERT_EQ(device->EndScene(), D3D_OK);
    const std::vector<uint32_t> pixels = readBack();
    EXPECT_EQ(at(pixels, 1, 1), 0xFF0000FFu);
    EXPECT_EQ(at(pixels, 9, 1), 0xFF00FF00u);
    EXPECT_EQ(at(pixels, 17, 1), 0xFFFF0000u);
}

// Blends the position by the weights over bones whose three rows stand at
// c10 + 3 x index, the index read from the colour-ordered bone bytes as the
// renderer's shaders read it.
constexpr const char* kSkinningShader = R"(void main()
{
    ivec4 bone = ivec4(vBlendIndices.zyxw * 765.01);
    vec4 p = vec4(vPosition.xyz, 1.0);
    vec3 moved = vec3(0.0);
    for (int k = 0; k < 4; ++k) {
        int r = 10 + bone[k];
        moved += vBlendWeight[k] * vec3(dot(p, c[r]), dot(p, c[r + 1]), dot(p, c[r + 2]));
    }
    oPos = vec4(moved.x * c[0].x - 1.0, 1.0 - moved.y * c[0].y, moved.z, 1.0);
    oD0 = vDiffuse;
}
)";

TEST_F(GlDrawTest, ASkinnedVertexPicksTheBoneRegisterItsIndexNames)
{
    IDirect3DVertexShader9* skinning = makeVertexShader(kSkinningShader);
    ASSERT_NE(skinning, nullptr);
    device->SetVertexShader(skinning);
    skinning->Release();
    // Bone b moves 8 x b pixels to the right.
    for (uint32_t b = 0; b < 4; ++b) {
        // Identity 3 x 4 rows with 8 x b in the fourth column of the first row, a translation of 8
        // x b pixels in x, stored at c[10 + 3b] to c[12 + 3b].
        const float rows[12] = {1, 0, 0, 8.0f * b, 0, 1, 0, 0, 0, 0, 1, 0};
        ASSERT_EQ(device->SetVertexShaderConstantF(10 + 3 * b, rows, 3), D3D_OK);
    }
    for (uint32_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        clear(0xFF000000);
        GlTestVertex corners[4] = {vertex(-0.5f, -0.5f, 0xFFFFFFFF), vertex(-0.5f, 3.5f, 0xFFFFFFFF),
                                   vertex(3.5f, -0.5f, 0xFFFFFFFF), vertex(3.5f, 3.5f, 0xFFFFFFFF)};
        for (GlTestVertex& corner : corners) {
            // Slot k holds byte 2 and the rest 1, and slot k gets weight 1. The shader scales the
            // byte, read as 2 / 255, by 765.01 to index 6, so rows start at c[16], bone 2's, and
            // the quad moves 16 pixels to x 16 to 19; a byte of 1 would give bone 1 and x 8 to 11.
            std::fill(std::begin(corner.bones), std::end(corner.bones), uint8_t{1});
            corner.bones[k] = 2;
            corner.weights[k] = 1.0f;
        }
        const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
        drawTriangles(corners, 4, indices, 2);
        const std::vector<uint32_t> pixels = readBack();
        EXPECT_EQ(at(pixels, 17, 1), 0xFFFFFFFFu);
        EXPECT_EQ(at(pixels, 9, 1), 0xFF000000u);
        // Black at (9, 1) and (1, 1) shows neither bone 1 nor the untransformed position leaked
        // in.
        EXPECT_EQ(at(pixels, 1, 1), 0xFF000000u);
    }
}

TEST_F(GlDrawTest, DeclarationsReadEachElementFromItsStream)
{
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {1, 0, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
        D3DDECL_END,
    };
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    device->SetVertexDeclaration(declaration);
    declaration->Release();

    // Each position is three floats, 12 bytes, matching stream 0's stride; every vertex has the
    // same colour in stream 1 at stride 4.
    const float positions[12] = {-0.5f, -0.5f, 0.5f, -0.5f, 3.5f, 0.5f, 3.5f, -0.5f, 0.5f, 3.5f, 3.5f, 0.5f};
    const uint32_t colours[4] = {0xFF102030, 0xFF102030, 0xFF102030, 0xFF102030};
    const uint16_t quad[6] = {0, 2, 1, 1, 2, 3};
    IDirect3DVertexBuffer9* streams[2] = {};
    IDirect3DIndexBuffer9* indices = nullptr;
    // FVF 0 on both buffers: the declaration alone describes how the streams are laid out.
    ASSERT_EQ(device->CreateVertexBuffer(sizeof positions, 0, 0, D3DPOOL_MANAGED, &streams[0], nullptr), D3D_OK);
    ASSERT_EQ(device->CreateVertexBuffer(sizeof colours, 0, 0, D3DPOOL_MANAGED, &streams[1], nullptr), D3D_OK);
    ASSERT_EQ(device->CreateIndexBuffer(sizeof quad, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr), D3D_OK);
    void* data = nullptr;
    streams[0]->Lock(0, 0, &data, 0);
    std::memcpy(data, positions, sizeof positions);
    streams[0]->Unlock();
    streams[1]->Lock(0, 0, &data, 0);
    std::memcpy(data, colours, sizeof colours);
    streams[1]->Unlock();
    indices->Lock(0, 0, &data, 0);
    std::memcpy(data, quad, sizeof quad);
    indices->Unlock();
    device->SetStreamSource(0, streams[0], 0, 12);
    device->SetStreamSource(1, streams[1], 0, 4);
    device->SetIndices(indices);

    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(pixelAt(1, 1), 0xFF102030u);

    // Stream 1 is unbound before the buffers are released.
    device->SetStreamSource(1, nullptr, 0, 0);
    for (IDirect3DVertexBuffer9* stream : streams) stream->Release();
    indices->Release();
}

TEST_F(GlDrawTest, WithoutAVertexShaderPositionsPassThroughAsClipCoordinates)
{
    // With no vertex shader, positions pass straight to clip space, so x from -1 to 0 covers
    // columns 0 to kSize / 2 - 1 over the full height.
    device->SetVertexShader(nullptr);
    // The left half of the target in clip space.
    const GlTestVertex corners[4] = {vertex(-1, 1, 0xFF00FFFF), vertex(-1, -1, 0xFF00FFFF), vertex(0, 1, 0xFF00FFFF),
                                     vertex(0, -1, 0xFF00FFFF)};
    const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
    drawTriangles(corners, 4, indices, 2);
    const std::vector<uint32_t> pixels = readBack();
    EXPECT_EQ(at(pixels, 0, 0), 0xFF00FFFFu);
    EXPECT_EQ(at(pixels, kSize / 2 - 1, kSize - 1), 0xFF00FFFFu);
    // The first column of the right half stays black.
    EXPECT_EQ(at(pixels, kSize / 2, 0), 0xFF000000u);
}

// A draw counts as unprepared when the device had met its states neither in
// a draw nor in a validation, where textures count by their kind only.
TEST_F(GlDrawTest, DrawsUnderStatesNoDrawOrValidationMetAreCounted)
{
    // The counter lives on the OpenGL driver, reached by a dynamic_cast that fails the test for
    // any other driver.
    auto* driver = dynamic_cast<d3d9::GlDeviceDriver*>(&device->driver());
    ASSERT_NE(driver, nullptr);
    struct Step {
        const char* what;
        std::function<void()> change;
        bool validateFirst;
        uint64_t counted;
    };
    // Steps run in order and each keeps the states of the ones before; counted is how many times
    // its single draw is counted as unprepared. The 8 x 2 texture matches the 4 x 4 one in kind,
    // while a height of 3 or a wrap address mode brings a state not met before.
    const Step steps[] = {
        {"the first draw", [] {}, false, 1},
        {"the same states again", [] {}, false, 0},
        {"a new blend, validated first",
         [&] {
             device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
             device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
             device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
         },
         true, 0},
        {"depth writes off", [&] { device->SetRenderState(D3DRS_ZWRITEENABLE, 0); }, false, 1},
        {"a texture", [&] { bindTexture(makeArgbTexture(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF))); }, false, 1},
        {"another texture of that kind",
         [&] { bindTexture(makeArgbTexture(8, 2, std::vector<uint32_t>(16, 0xFF00FF00))); }, false, 0},
        {"a texture whose height is no power of two",
         [&] { bindTexture(makeArgbTexture(4, 3, std::vector<uint32_t>(12, 0xFF00FF00))); }, false, 1},
        {"wrapping instead of clamping", [&] { device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP); },
         false, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        if (step.validateFirst) {
            uint32_t passes = 0;
            // Validation meets the new blend states before the draw, so the draw is not counted.
            ASSERT_EQ(device->ValidateDevice(&passes), D3D_OK);
        }
        // Reading the counter right before the draw keeps bindTexture and ValidateDevice out of
        // the difference.
        const uint64_t before = driver->unpreparedDraws();
        drawQuad(0, 0, 4, 4, 0xFFFFFFFF);
        EXPECT_EQ(driver->unpreparedDraws() - before, step.counted);
    }
}

}  // namespace
