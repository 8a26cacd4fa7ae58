// Drawing playing effects into the depth-sorted queue on the fake back end:
// the element records, the groups, the colours and texture coordinates, the
// built-in shapes and the queue's callback with its states.
#include "model/effect/l3d_effect_manager.h"
#include "render/device/l3dshader.h"
#include "render/device/l3dtexture.h"
#include "render/renderer/l3d_renderer.h"
#include "tests/model/effect_scene.h"
#include "tests/render/device/l3d_fake_fixture.h"
#include "tests/render/renderer/l3d_renderer_test_support.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

// Each row is where an axis goes, for row vectors: x goes to (cos, 0, -sin) and z goes to (sin, 0,
// cos).
LMat turnY(float angle)
{
    LMat m = effectIdentity();
    m.m[0][0] = std::cos(angle);
    m.m[0][2] = -std::sin(angle);
    m.m[2][0] = std::sin(angle);
    m.m[2][2] = std::cos(angle);
    return m;
}

// x goes to (cos, sin, 0), so a quarter turn carries x onto y.
LMat turnZ(float angle)
{
    LMat m = effectIdentity();
    m.m[0][0] = std::cos(angle);
    m.m[0][1] = std::sin(angle);
    m.m[1][0] = -std::sin(angle);
    m.m[1][1] = std::cos(angle);
    return m;
}

// For row vectors a point goes through a first and then b.
LMat product(const LMat& a, const LMat& b)
{
    LMat out;
    l3dMatMultiply(a, b, out);
    return out;
}

// Transforms a point, dividing by the resulting w.
LVec3 through(const LVec3& v, const LMat& m)
{
    LVec3 out;
    l3dVec3TransformCoord(out, v, m);
    return out;
}

// A perspective-like projection: x by 2, y by 3, w = z.
const LMat kProjection{{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 1, 1}, {0, 0, -1, 0}}};
// The camera five units back: the world moves by +5 along z.
const LMat kView = effectTranslation(0, 0, 5);

// Each component must match to within 1e-5.
#define EXPECT_VEC3(actual, ex, ey, ez)                                                                               \
    do {                                                                                                               \
        const LVec3 a_ = (actual);                                                                                     \
        EXPECT_NEAR(a_.x, (ex), 1e-5);                                                                                 \
        EXPECT_NEAR(a_.y, (ey), 1e-5);                                                                                 \
        EXPECT_NEAR(a_.z, (ez), 1e-5);                                                                                 \
    } while (0)

// The billboards of four vertices that one Draw may queue.
constexpr std::uint32_t kBillboardsPerDraw = L3DEffectDrawer::kMaxVerticesPerDraw / 4;

// Fake-device fixture: a renderer built from the marked shader sources, the view and projection
// above, a scene begun, an effect manager, and two 4x4 textures handed to the effect scene.
class EffectDrawTest : public L3DFakeTest {
protected:
    void SetUp() override
    {
        L3DFakeTest::SetUp();
        createWindowed();
        dbtl::DData stream;
        openMemory(stream, "sys/renderer.csa", shaderContainerWithout(markedShaderSources(), ""));
        renderer->Create(dbtl::rcptr<L3DDevice>::Unowned(device.get()), {}, stream);
        renderer->SetViewProj(kView, kProjection);
        // The scene is begun once here, so every DrawZSD in the tests runs inside it.
        ASSERT_EQ(device->device->BeginScene(), D3D_OK);
        manager.Create(*renderer);
        for (auto& texture : textures) device->CreateTexture(texture, "", 4, 4, false, false);
        scene.setTextures({textures[0], textures[1]});
    }

    void TearDown() override
    {
        // Torn down in the reverse of SetUp's order: the scene's records, then the manager, the
        // textures and finally the renderer.
        scene.forget();
        manager._Release();
        for (auto& texture : textures) texture.Release();
        renderer.reset();
        L3DFakeTest::TearDown();
    }

    L3D_EFFECT_IMAGE& image(std::uint32_t index) { return scene.image(index); }
    void addModel(const std::vector<L3D_EFFECT_MODELVERTEX>& vertices, const std::vector<std::uint16_t>& indices)
    {
        scene.addModel(vertices, indices);
    }
    void install() { scene.install(); }
    L3D_EFFECT_WORKROOT& addRoot(const LMat& world = effectIdentity()) { return scene.addRoot(world); }
    L3D_EFFECT_WORKPART& addPart(L3D_EFFECT_WORKROOT& root, std::int32_t imageIndex, std::int32_t model,
                                 const LMat& world = effectIdentity())
    {
        return scene.addPart(root, imageIndex, model, world);
    }

    // The elements of the newest queued group.
    std::vector<const _L3D_RENDERER_ZSD_REGISTELEMENT*> newestGroup() const
    {
        std::vector<const _L3D_RENDERER_ZSD_REGISTELEMENT*> out;
        // The queue's head is its newest group; this walks that group's element list.
        for (auto* e = renderer->zsd.head->first; e; e = e->next) out.push_back(e);
        return out;
    }

    // The first record's vertices, as the last drawn effect left them in the
    // queue (until it is drawn).
    const L3D_RENDERER_VERTEX& vertex(std::uint32_t i, std::uint32_t record = 0) const
    {
        return manager.drawer.zsdParts[record]->element.vertices[i];
    }
    const L3D_RENDERER_ZSD_ELEMENT& element(std::uint32_t record = 0) const
    {
        return manager.drawer.zsdParts[record]->element;
    }

    // The address of the draw state for a texture and blend kind, which queued elements carry as
    // their user pointer.
    void* state(std::uint32_t texture, std::uint32_t blend) { return &manager.files.textures[texture].states[blend]; }

    std::unique_ptr<L3DRenderer> renderer = std::make_unique<L3DRenderer>();
    L3DEffectManager manager;
    dbtl::rcptr<L3DTexture> textures[2];
    EffectScene scene{manager};
};

TEST(L3DEffectColor, PacksEachChannelClampedAndRounded)
{
    const struct {
        float value;
        std::uint32_t byte;
    } cases[] = {{1.0f, 255}, {1.7f, 255}, {0.5f, 128}, {0.2f, 51}, {0.0f, 0}, {-0.3f, 0},
                 {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(l3dEffectPackColor(c.value, 0, 0, 0), c.byte << 16) << c.value;
        EXPECT_EQ(l3dEffectPackColor(0, 0, 0, c.value), c.byte << 24) << c.value;
    }
    // Red 0.2 gives 0x33 in bits 16 to 23, green 0.5 gives 0x80, blue 1 gives 0xFF, and alpha 0
    // gives 0.
    EXPECT_EQ(l3dEffectPackColor(0.2f, 0.5f, 1.0f, 0.0f), 0x003380FFu);
}

TEST_F(EffectDrawTest, RegistersOneGroupPerDrawnEffectAtItsRootInDrawOrder)
{
    image(0);
    image(1).texture = 1;
    image(1).blend = 1;
    image(2).blend = 3;
    install();
    // With no roots, Draw queues no group.
    manager.Draw();
    EXPECT_EQ(renderer->zsd.groupCount, 0u);

    addRoot();  // nothing in its draw list
    L3D_EFFECT_WORKROOT& trailOnly = addRoot();
    addPart(trailOnly, 0, L3D_EFFECT_MODEL_TRAIL);  // no tracker: gives its record back
    addPart(trailOnly, -1, -1);                     // no image: draws nothing
    addPart(trailOnly, 3, -1);
    manager.Draw();
    EXPECT_EQ(renderer->zsd.groupCount, 0u);
    // zsdPartCount counts allocated records, which come in blocks of 64; the trail part took one
    // and gave it back, and the block stays.
    EXPECT_EQ(manager.drawer.zsdPartCount, 64u);

    scene.forget();
    L3D_EFFECT_WORKROOT& root = addRoot(effectTranslation(1, 2, 3));
    addPart(root, 1, -1, effectTranslation(7, 0, 0));
    addPart(root, 0, L3D_EFFECT_MODEL_TRAIL);
    // Model -2 is the 12-vertex cross, and image 2 has blend 3 on texture 0, hence state(0, 3) for
    // the second element.
    addPart(root, 2, -2);
    manager.Draw();
    ASSERT_EQ(renderer->zsd.groupCount, 1u);
    // The root's origin in view space, (1, 2, 8), orders the group.
    float key;
    std::memcpy(&key, &renderer->zsd.head->key, 4);
    // The key is the squared length of the root's view-space origin: 1 + 4 + 64 for (1, 2, 8).
    EXPECT_FLOAT_EQ(key, 1 + 4 + 64);
    const auto elements = newestGroup();
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0]->user, state(1, 1));
    EXPECT_EQ(elements[0]->vertexCount, 4u);
    EXPECT_EQ(elements[1]->user, state(0, 3));
    EXPECT_EQ(elements[1]->vertexCount, 12u);
    for (const auto* e : elements) EXPECT_EQ(e->callback, &L3DEffectDrawer::_DrawCallback);
    // The quad's record is flagged 3 and the cross's 1; the quad's vertices double as its sort
    // positions.
    EXPECT_EQ(element(0).flags, 3u);
    EXPECT_EQ(element(1).flags, 1u);
    EXPECT_EQ(element(0).next, &element(1));
    EXPECT_EQ(element(1).next, nullptr);
    EXPECT_EQ(element(0).vertices, element(0).sortPositions);
    // Written straight into the queue, which keeps them where they are.
    EXPECT_EQ(elements[0]->vertices, element(0).vertices);
    EXPECT_EQ(elements[1]->vertices, element(1).vertices);
    // The quad sits where its part is: (7, 0, 0) moved into view space.
    EXPECT_VEC3(vertex(0).position, 6.5f, 0.5f, 5);
}

TEST_F(EffectDrawTest, GrowsRecordsByBlocksAndReusesThemAcrossEffects)
{
    image(0);
    install();
    L3D_EFFECT_WORKROOT& small = addRoot(effectTranslation(0, 0, 1));
    addPart(small, 0, -1);
    addPart(small, 0, -1, effectTranslation(3, 0, 0));
    L3D_EFFECT_WORKROOT& large = addRoot();
    // 65 parts need a second block of 64 records.
    for (int i = 0; i < 65; ++i) addPart(large, 0, -1);
    manager.Draw();
    EXPECT_EQ(manager.drawer.zsdPartCount, 128u);
    EXPECT_EQ(manager.drawer.zsdBlocks.GetCount(), 2u);
    EXPECT_EQ(renderer->zsd.groupCount, 2u);
    EXPECT_EQ(newestGroup().size(), 2u);  // the older, smaller effect was queued last
    // The small effect drawn last used records 0 and 1.
    EXPECT_EQ(element(1).next, nullptr);
    // The small effect's second quad is centred at (3, 0, 5) by its own move and the view; the
    // root's (0, 0, 1) does not shift it.
    EXPECT_VEC3(vertex(0, 1).position, 2.5f, 0.5f, 5);

    // Later frames allocate nothing: the records and the queue's storage
    // stay.
    const L3D_RENDERER_VERTEX* storage = element(64).vertices;
    renderer->DrawZSD();
    manager.Draw();
    EXPECT_EQ(manager.drawer.zsdPartCount, 128u);
    EXPECT_EQ(element(64).vertices, storage);
}

// An effect of as many billboards as may live: every frame queues the first
// of them, as many as one Draw may queue, and after the first frame neither
// the drawer's records nor the queue's records and storage grow.
TEST_F(EffectDrawTest, AtThePartCapEachFrameReusesTheStorageOfTheFirst)
{
    image(0);
    install();
    L3D_EFFECT_WORKROOT& root = addRoot();
    std::vector<L3D_EFFECT_WORKPART*> parts;
    for (std::uint32_t i = 0; i < L3DEffectParts::kMaxLiveParts; ++i) {
        // Model -4 is the billboard quad, and x steps through 64 positions.
        parts.push_back(&addPart(root, 0, -4, effectTranslation(static_cast<float>(i % 64), 0, 0)));
        root.drawHead = nullptr;  // linked below in one pass
    }
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) parts[i]->drawNext = parts[i + 1];
    root.drawHead = parts.front();

    // Every count and capacity that would show growth, plus the first record's vertex storage.
    struct Storage {
        std::uint32_t drawerRecords, drawerBlocks, groupBlocks, elementBlocks;
        std::size_t mergeVertices, mergeIndices;
        const L3D_RENDERER_VERTEX* firstVertices;
        bool operator==(const Storage&) const = default;
    };
    Storage first{};
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        manager.Draw();
        ASSERT_EQ(renderer->zsd.groupCount, 1u);
        EXPECT_EQ(newestGroup().size(), kBillboardsPerDraw);
        renderer->DrawZSD();
        const Storage now{manager.drawer.zsdPartCount,
                          manager.drawer.zsdBlocks.GetCount(),
                          renderer->zsd.groupBlocks.GetCount(),
                          renderer->zsd.elementBlocks.GetCount(),
                          renderer->zsd.mergeVertices.GetCapacity(),
                          renderer->zsd.mergeIndices.GetCapacity(),
                          element(0).vertices};
        // The second frame must find everything exactly as the first frame left it.
        if (frame == 0)
            first = now;
        else
            EXPECT_TRUE(now == first);
    }
    // Only the parts one Draw may queue hold a record: kMaxVerticesPerDraw / 4 billboards.
    EXPECT_EQ(first.drawerRecords, kBillboardsPerDraw);
}

// A Draw queues parts in draw order while they fit in its share of vertices
// and indices; one that would go past either is left out, and a later one
// that fits is still queued. The first part left out is logged, once, at a
// level the game's log keeps.
TEST_F(EffectDrawTest, ADrawQueuesThePartsThatFitItsShare)
{
    lLogSetThreshold(kGameLogThreshold);
    constexpr std::uint32_t kVertices = L3DEffectDrawer::kMaxVerticesPerDraw;
    constexpr std::uint32_t kIndices = L3DEffectDrawer::kMaxIndicesPerDraw;
    image(0);
    // Model 0: most of the vertex share; model 1: three vertices and most
    // of the index share.
    addModel(std::vector<L3D_EFFECT_MODELVERTEX>(kVertices - 8), {0, 1, 2});
    addModel(std::vector<L3D_EFFECT_MODELVERTEX>(3), std::vector<std::uint16_t>(kIndices - 6, 0));
    install();
    // Each queued part's model is recovered from its vertex count: 3 for model 1, 4 for a quad
    // (-1), 12 for a cross (-2), and any other count for model 0.
    const auto modelOf = [](std::uint32_t vertices) {
        switch (vertices) {
        case 3: return 1;
        case 4: return -1;
        case 12: return -2;
        default: return 0;
        }
    };
    // Second case: the first model 0 leaves 8 vertices, the second model 0 does not fit, the two
    // quads fill the share exactly, and the 12-vertex cross does not fit. Third case: the first
    // model 1 leaves 6 indices, the second does not fit, the first quad uses those 6 indices, and
    // the second quad does not fit.
    const struct {
        const char* what;
        std::vector<std::int32_t> models; // in draw order
        std::vector<std::int32_t> queued;
    } cases[] = {
        {"quads up to the vertex share", std::vector<std::int32_t>(kVertices / 4 + 2, -1),
         std::vector<std::int32_t>(kVertices / 4, -1)},
        {"a model past the vertex share, then a quad", {0, 0, -1, -1, -2}, {0, -1, -1}},
        {"a model past the index share, then a quad", {1, 1, -1, -1}, {1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        L3D_EFFECT_WORKROOT& root = addRoot();
        std::vector<L3D_EFFECT_WORKPART*> parts;
        for (const std::int32_t model : c.models) {
            parts.push_back(&addPart(root, 0, model));
            root.drawHead = nullptr;  // linked below in order
        }
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) parts[i]->drawNext = parts[i + 1];
        root.drawHead = parts.front();
        manager.Draw();
        std::vector<std::int32_t> queued;
        std::uint64_t vertices = 0;
        std::uint64_t indices = 0;
        for (const _L3D_RENDERER_ZSD_REGISTELEMENT* e : newestGroup()) {
            queued.push_back(modelOf(e->vertexCount));
            vertices += e->vertexCount;
            indices += e->indexCount;
        }
        EXPECT_EQ(queued, c.queued);
        EXPECT_LE(vertices, kVertices);
        EXPECT_LE(indices, kIndices);
        renderer->DrawZSD();
        scene.forget();
    }
    // The message gives the two shares, 16384 vertices and 49152 indices per draw.
    const std::string warning = "[L3DEffectManager::Draw] 1回の描画の頂点数(16384)かインデックス数(49152)の上限を"
                                "超えるパーツの描画を省略";
    const std::string log = capture.LogText();
    const std::size_t at = log.find(warning);
    ASSERT_NE(at, std::string::npos);
    // All three cases leave parts out, yet the log holds the warning only once.
    EXPECT_EQ(log.find(warning, at + 1), std::string::npos) << "warned once";
}

TEST_F(EffectDrawTest, ModelsTakeTheirColourAndTextureRectangleInViewSpace)
{
    // The texture rectangle is left 0.25, top 0.5, right 0.75, bottom 1, and the blend is 2.
    image(0) = L3D_EFFECT_IMAGE{0, 0.25f, 0.5f, 0.75f, 1.0f, 0.5f, 0.5f, {}, {}, 2};
    addModel({{{0, 0, 0}, {1, 1, 1, 1}, 0, 0}, {{1, 0, 0}, {0.5f, 1, 0.2f, 1}, 1, 1}, {{0, 1, 0}, {1, 1, 1, 1}, 0.5f, 0.5f}},
             {0, 1, 2});
    install();
    L3D_EFFECT_WORKROOT& root = addRoot();
    // A quarter turn about z, then a move of 1 along z; the view adds 5, giving z = 6.
    L3D_EFFECT_WORKPART& part = addPart(root, 0, 0, product(turnZ(float(M_PI) / 2), effectTranslation(0, 0, 1)));
    part.drawColor[0] = 1.0f;
    part.drawColor[1] = 0.5f;
    part.drawColor[2] = 1.7f;
    part.drawColor[3] = 0.2f;
    manager.Draw();
    ASSERT_EQ(element().vertexCount, 3u);
    EXPECT_EQ(element().indexCount, 3u);
    // The element uses the installed model's own index array rather than a copy.
    EXPECT_EQ(element().indices, manager.files.models[0].indices.Get());
    EXPECT_EQ(element().flags, 1u);
    EXPECT_VEC3(vertex(0).position, 0, 0, 6);
    EXPECT_VEC3(vertex(1).position, 0, 1, 6);  // x turned onto y
    EXPECT_VEC3(vertex(2).position, -1, 0, 6);
    // White vertex colour times the part's colour: red 1 gives 0xFF, green 0.5 gives 0x80, blue
    // 1.7 is clamped to 0xFF, and alpha 0.2 gives 0x33.
    EXPECT_EQ(vertex(0).color, 0x33FF80FFu);
    EXPECT_EQ(vertex(1).color, 0x33808057u);  // red 0.5 x 1, green 1 x 0.5, blue 0.2 x 1.7
    // Model uv is mapped into the image's rectangle: u' = 0.25 + 0.5u and v' = 0.5 + 0.5v, so
    // (0.5, 0.5) becomes (0.5, 0.75).
    EXPECT_FLOAT_EQ(vertex(0).u, 0.25f);
    EXPECT_FLOAT_EQ(vertex(0).v, 0.5f);
    EXPECT_FLOAT_EQ(vertex(1).u, 0.75f);
    EXPECT_FLOAT_EQ(vertex(1).v, 1.0f);
    EXPECT_FLOAT_EQ(vertex(2).u, 0.5f);
    EXPECT_FLOAT_EQ(vertex(2).v, 0.75f);
}

TEST_F(EffectDrawTest, ModelsOfAnySizeAreWrittenWholeIntoTheQueue)
{
    image(0);
    // 5000 vertices are more than one block of the queue's storage holds.
    for (std::uint32_t count : {300u, 5000u}) {
        std::vector<L3D_EFFECT_MODELVERTEX> vertices;
        for (std::uint32_t i = 0; i < count; ++i)
            vertices.push_back(L3D_EFFECT_MODELVERTEX{{float(i), 0, 0}, {1, 1, 1, 1}, 0, 0});
        addModel(vertices, {0, 1, 2});
    }
    install();
    L3D_EFFECT_WORKROOT& root = addRoot();
    L3D_EFFECT_WORKPART& part = addPart(root, 0, -1);
    for (const std::int32_t model : {0, 1, -3, 1}) {
        SCOPED_TRACE(testing::Message() << "model " << model);
        part.model = model;
        manager.Draw();
        // Model -3 is the 27-vertex shape.
        const std::uint32_t count = model == 0 ? 300 : model == 1 ? 5000 : 27;
        ASSERT_EQ(newestGroup().size(), 1u);
        EXPECT_EQ(newestGroup()[0]->vertexCount, count);
        EXPECT_EQ(newestGroup()[0]->vertices, element().vertices);
        if (model >= 0)
            EXPECT_VEC3(vertex(count - 1).position, float(count - 1), 0, 5);
        renderer->DrawZSD();
    }
}

TEST_F(EffectDrawTest, QuadPivotPlacesTheUnitSquare)
{
    const struct {
        float px, py;
        float left, top;
    } cases[] = {{0.5f, 0.5f, -0.5f, 0.5f}, {0, 0, 0, 0}, {0, 1, 0, 1}};
    image(0).texLeft = 0.1f;
    image(0).texTop = 0.2f;
    image(0).texRight = 0.3f;
    image(0).texBottom = 0.4f;
    L3D_EFFECT_WORKROOT& root = addRoot();
    addPart(root, 0, -1);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "pivot " << c.px << ", " << c.py);
        image(0).pivotX = c.px;
        image(0).pivotY = c.py;
        install();
        manager.Draw();
        ASSERT_EQ(element().vertexCount, 4u);
        ASSERT_EQ(element().indexCount, 6u);
        EXPECT_EQ(std::vector<std::uint16_t>(element().indices, element().indices + 6),
                  (std::vector<std::uint16_t>{0, 1, 2, 2, 1, 3}));
        // The unit square spans x from -pivotX to 1 - pivotX and y from pivotY down to pivotY - 1.
        // Corner 0 is top-left, 1 bottom-left, 2 top-right and 3 bottom-right.
        EXPECT_VEC3(vertex(0).position, c.left, c.top, 5);
        EXPECT_VEC3(vertex(1).position, c.left, c.top - 1, 5);
        EXPECT_VEC3(vertex(2).position, c.left + 1, c.top, 5);
        EXPECT_VEC3(vertex(3).position, c.left + 1, c.top - 1, 5);
        // Corner 0 takes the rectangle's left and top, and corner 3 its right and bottom.
        EXPECT_EQ(vertex(0).u, 0.1f);
        EXPECT_EQ(vertex(0).v, 0.2f);
        EXPECT_EQ(vertex(3).u, 0.3f);
        EXPECT_EQ(vertex(3).v, 0.4f);
        for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(vertex(i).color, 0xFFFFFFFFu);
        renderer->DrawZSD();
    }
}

TEST_F(EffectDrawTest, QuadCornersAreRoundedAsTransformingThemThroughWorldTimesViewRoundsThem)
{
    // Matrices of every entry, w included, and pivots off the grid: each
    // corner must be the very floats of the corner through world x view.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> entry(-3.0f, 3.0f);
    const auto randomMatrix = [&] {
        LMat m;
        for (auto& row : m.m)
            for (float& value : row) value = entry(random);
        m.m[3][3] += 8;  // w stays away from 0
        return m;
    };
    image(0).pivotX = 0.3f;
    image(0).pivotY = 0.7f;
    L3D_EFFECT_WORKROOT& root = addRoot();
    L3D_EFFECT_WORKPART& part = addPart(root, 0, -1);
    install();
    for (int round = 0; round < 20; ++round) {
        part.worldMatrix = randomMatrix();
        const LMat view = randomMatrix();
        renderer->SetViewProj(view, kProjection);
        manager.Draw();
        const LMat m = product(part.worldMatrix, view);
        const float xs[2] = {-0.3f, 1 - 0.3f};
        const float ys[2] = {0.7f, 0.7f - 1};
        for (std::uint32_t i = 0; i < 4; ++i) {
            // Corner i takes x from i / 2 and y from i % 2, in the quad's corner order.
            const LVec3 expected = through(LVec3{xs[i / 2], ys[i % 2], 0}, m);
            const LVec3 drawn = vertex(i).position;
            // The check is bitwise, so the drawn corner must be the very float that one transform
            // through world × view gives.
            EXPECT_EQ(std::memcmp(&drawn, &expected, sizeof drawn), 0) << "round " << round << ", corner " << i;
        }
        renderer->DrawZSD();
    }
}

TEST_F(EffectDrawTest, CrossesMeetOnTheirMiddleColumn)
{
    image(0).texLeft = 0;
    image(0).texRight = 1;
    install();
    L3D_EFFECT_WORKROOT& root = addRoot();
    L3D_EFFECT_WORKPART& part = addPart(root, 0, -2);
    manager.Draw();
    ASSERT_EQ(element().vertexCount, 12u);
    EXPECT_EQ(element().indexCount, 24u);
    // The second quad's indices start at vertex 6.
    EXPECT_EQ(element().indices[12], 6u);
    EXPECT_EQ(element().indices[23], 11u);
    for (std::uint32_t i : {2u, 3u, 8u, 9u}) {
        EXPECT_NEAR(vertex(i).position.x, 0, 1e-6) << i;
        EXPECT_NEAR(vertex(i).position.z, 5, 1e-6) << i;
        EXPECT_EQ(vertex(i).u, 0.5f);
    }
    // The first quad stands in the xy plane; the second runs along z, ending at z = 5.5.
    EXPECT_VEC3(vertex(0).position, -0.5f, 0.5f, 5);
    EXPECT_VEC3(vertex(11).position, 0, -0.5f, 5.5f);
    EXPECT_EQ(vertex(11).v, 1.0f);
    renderer->DrawZSD();

    // Three grids of nine vertices, with 24 indices per grid.
    part.model = -3;
    manager.Draw();
    ASSERT_EQ(element().vertexCount, 27u);
    EXPECT_EQ(element().indexCount, 72u);
    EXPECT_EQ(std::vector<std::uint16_t>(element().indices + 48, element().indices + 54),
              (std::vector<std::uint16_t>{18, 19, 20, 20, 19, 21}));
    EXPECT_VEC3(vertex(1).position, -0.5f, 0, 5);      // grid 0: column 0, row 1
    EXPECT_VEC3(vertex(15).position, 0, -0.5f, 4.5f);  // grid 1: column 0, row 2
    EXPECT_VEC3(vertex(24).position, -0.5f, 0, 4.5f);  // grid 2: column 0, row 2
    EXPECT_EQ(vertex(24).v, 1.0f);
    EXPECT_EQ(vertex(24).u, 0.0f);
}

TEST_F(EffectDrawTest, BillboardFacesTheCameraAsItTurns)
{
    image(0);
    install();
    L3D_EFFECT_WORKROOT& root = addRoot();
    // An x scale of 2 makes the billboard two units wide, so its corners sit at x ± 1 around the
    // centre.
    root.scaleMatrix.m[0][0] = 2;  // the effect's scale acts on it
    // The parent's turn about z does not turn it; its move moves it.
    L3D_EFFECT_WORKPART& part = addPart(root, 0, -4, product(turnZ(0.7f), effectTranslation(1, 2, 3)));
    for (float angle : {0.0f, 0.6f, 2.0f}) {
        SCOPED_TRACE(angle);
        const LMat view = product(turnY(angle), effectTranslation(0, 0, 5));
        renderer->SetViewProj(view, kProjection);
        manager.Draw();
        // The centre is the part's move (1, 2, 3) through the view. Neither the part's turn about
        // z nor the view's turn about y turns the quad.
        const LVec3 centre = through(LVec3{1, 2, 3}, view);
        EXPECT_VEC3(vertex(0).position, centre.x - 1, centre.y + 0.5f, centre.z);
        EXPECT_VEC3(vertex(3).position, centre.x + 1, centre.y - 0.5f, centre.z);
        renderer->DrawZSD();
    }
    // Drawing leaves the part's model at -4.
    EXPECT_EQ(part.model, -4);
}

TEST_F(EffectDrawTest, TrailRunsFromTheOldestSampleToTheLiveEnds)
{
    image(0).texLeft = 0.25f;
    image(0).texRight = 0.75f;
    image(0).texTop = 0;
    image(0).texBottom = 1;
    install();
    L3D_EFFECT_TRACKER tracker{};
    tracker.life = 4;
    tracker.invLife = 0.25f;
    L3D_PLACEMENT endA{};
    L3D_PLACEMENT endB{};
    endA.position = LVec3{9, 0, 0};
    endB.position = LVec3{9, 1, 0};
    L3D_EFFECT_WORKROOT& root = addRoot();
    L3D_EFFECT_WORKPART& part = addPart(root, 0, L3D_EFFECT_MODEL_TRAIL, effectTranslation(50, 50, 50));
    part.tracker = &tracker;

    // One sample: nothing unless the live ends are set.
    tracker.count = 1;
    // A sample holds a life left and two end points, and u is texLeft + (texRight - texLeft) ×
    // life × invLife; life 4 gives 0.75.
    tracker.samples[0] = L3D_EFFECT_SAMPLE{4, LVec3{1, 0, 0}, LVec3{1, 1, 0}};
    manager.Draw();
    EXPECT_EQ(renderer->zsd.groupCount, 0u);
    root.trailA = &endA;
    root.trailB = &endB;
    // With the live ends the strip has two pairs: the sample's and the live ends at full life,
    // giving 4 vertices and 6 indices.
    manager.Draw();
    ASSERT_EQ(renderer->zsd.groupCount, 1u);
    ASSERT_EQ(element().vertexCount, 4u);
    EXPECT_EQ(element().indexCount, 6u);
    EXPECT_VEC3(vertex(0).position, 1, 0, 5);  // in view space, not moved by the part
    EXPECT_VEC3(vertex(1).position, 1, 1, 5);
    EXPECT_VEC3(vertex(2).position, 9, 0, 5);
    EXPECT_VEC3(vertex(3).position, 9, 1, 5);
    EXPECT_EQ(vertex(0).u, 0.75f);  // full life
    EXPECT_EQ(vertex(1).v, 1.0f);
    EXPECT_EQ(vertex(2).u, 0.75f);
    renderer->DrawZSD();

    // u from the life left: none left gives texLeft, half gives the middle.
    tracker.count = 64;
    for (std::uint32_t i = 0; i < 64; ++i)
        tracker.samples[i] = L3D_EFFECT_SAMPLE{std::int32_t(i % 3 == 0 ? 0 : 2), LVec3{float(i), 0, 0}, LVec3{}};
    manager.Draw();
    // 64 samples plus the live pair make 65 pairs: 130 vertices, and 64 segments of 6 indices give
    // 384.
    EXPECT_EQ(element().vertexCount, 130u);
    EXPECT_EQ(element().indexCount, 384u);
    EXPECT_EQ(element().indices[383], 129u);
    // Sample 0 has life 0, giving texLeft; sample 1 has life 2, giving 0.25 + 0.5 × 2 × 0.25 =
    // 0.5.
    EXPECT_EQ(vertex(0).u, 0.25f);
    EXPECT_EQ(vertex(2).u, 0.5f);
    // Vertex 126 is sample 63's first end, (63, 0, 0), moved 5 along z by the view.
    EXPECT_VEC3(vertex(126).position, 63, 0, 5);
    renderer->DrawZSD();
    // Without trailB the live pair is left out: 64 pairs, 128 vertices, and 63 segments give 378
    // indices. With invLife 0 every u is texLeft.
    root.trailB = nullptr;
    tracker.invLife = 0;
    manager.Draw();
    EXPECT_EQ(element().vertexCount, 128u);
    EXPECT_EQ(element().indexCount, 378u);
    EXPECT_EQ(vertex(2).u, 0.25f);
    renderer->DrawZSD();
}

TEST_F(EffectDrawTest, CallbackSetsTheBlendOfEachKind)
{
    const struct {
        std::uint32_t source;
        std::uint32_t destination;
        bool alphaTest;
    } kinds[] = {
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true},     {D3DBLEND_SRCALPHA, D3DBLEND_ONE, true},
        {D3DBLEND_ONE, D3DBLEND_INVSRCALPHA, false},         {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, false},
        {D3DBLEND_INVDESTCOLOR, D3DBLEND_INVSRCALPHA, false}, {D3DBLEND_DESTCOLOR, D3DBLEND_ONE, false},
    };
    // Images 0 to 5 take blend kinds 0 to 5, alternating between textures 0 and 1.
    for (std::uint32_t k = 0; k < 6; ++k) {
        image(k).blend = k;
        image(k).texture = k % 2;
    }
    image(6).texture = 2;  // past the table: untextured
    image(6).blend = 4;
    install();
    LMat projectionT;
    l3dMatTranspose(projectionT, kProjection);
    for (std::uint32_t k = 0; k < 7; ++k) {
        SCOPED_TRACE(testing::Message() << "image " << k);
        const std::uint32_t blend = scene.images()[k].blend;
        scene.forget();
        L3D_EFFECT_WORKROOT& root = addRoot();
        addPart(root, std::int32_t(k), -1, effectTranslation(0, 0, 1));
        // Two parts with the same image, and so the same texture and blend, merge into one draw of
        // 8 vertices and 4 triangles.
        addPart(root, std::int32_t(k), -4);  // same pair: one draw
        manager.Draw();
        // Cull mode and alpha test are first flushed with other values, so the draw's states show
        // what the callback set.
        device->SetStateRender(D3DRS_CULLMODE, D3DCULL_CCW);
        device->SetStateRender(D3DRS_ALPHATESTENABLE, 1);
        device->FlushState();
        const std::size_t before = system->draws.size();
        markCalls();
        renderer->DrawZSD();
        ASSERT_EQ(system->draws.size(), before + 1);
        // The states reach the device before the one draw from memory.
        EXPECT_EQ(callsSinceMark().back(), "dev.DrawIndexedPrimitiveUP(4,0,8,4,INDEX16,56)");
        const d3d9::FakeDraw& draw = system->draws.back();
        EXPECT_TRUE(draw.userPointers);
        // 56 bytes per vertex, drawn from memory.
        EXPECT_EQ(draw.stride, 56u);
        EXPECT_EQ(draw.primitiveType, D3DPT_TRIANGLELIST);
        EXPECT_EQ(draw.primitiveCount, 4u);
        EXPECT_EQ(draw.vertexCount, 8u);
        const auto& rs = draw.state.renderStates;
        EXPECT_EQ(rs[D3DRS_CULLMODE], std::uint32_t(D3DCULL_NONE));
        EXPECT_EQ(rs[D3DRS_ZWRITEENABLE], 0u);
        EXPECT_EQ(rs[D3DRS_ALPHABLENDENABLE], 1u);
        EXPECT_EQ(rs[D3DRS_SRCBLEND], kinds[blend].source);
        EXPECT_EQ(rs[D3DRS_DESTBLEND], kinds[blend].destination);
        EXPECT_EQ(rs[D3DRS_ALPHATESTENABLE], kinds[blend].alphaTest ? 1u : 0u);
        if (kinds[blend].alphaTest) {
            EXPECT_EQ(rs[D3DRS_ALPHAFUNC], std::uint32_t(D3DCMP_GREATER));
            EXPECT_EQ(rs[D3DRS_ALPHAREF], 0u);
        }
        IDirect3DBaseTexture9* expected = k < 6 ? textures[k % 2]->texture : nullptr;
        EXPECT_EQ(draw.state.textures[0], expected);
        EXPECT_EQ(draw.state.vertexShader, renderer->shaders[L3D_SHADER_NOLIGHT][0]->shader);
        // World and view are the identity: c1-c4 hold the projection alone.
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c)
                EXPECT_FLOAT_EQ(draw.state.vertexShaderConstants[std::size_t(1 + r)][std::size_t(c)],
                                projectionT.m[r][c]);
        }
        // Because the draw reads from user memory, no vertex stream or index buffer is left bound.
        EXPECT_EQ(device->state.streamSource, nullptr);
        EXPECT_EQ(device->state.indices, nullptr);
    }
}

TEST_F(EffectDrawTest, UnknownBlendKindsAndModelsAreFatal)
{
    image(0).blend = 6;
    image(1);
    install();
    L3D_EFFECT_WORKROOT& root = addRoot();
    L3D_EFFECT_WORKPART& part = addPart(root, 0, -1);
    // Blend 6 is one past the six kinds 0 to 5.
    EXPECT_EQ(fatalText([&] { manager.Draw(); }), "[L3DEffectManager::Draw] 未対応のblend(6)");
    part.image = 1;
    part.model = -6;
    EXPECT_EQ(fatalText([&] { manager.Draw(); }), "[L3DEffectManager::Draw] 未対応のモデル(-6)");
    // Calling the callback directly with a state naming blend 7 is also fatal, with the same Draw
    // message.
    L3D_EFFECT_DRAWSTATE bad{7, nullptr};
    L3D_RENDERER_VERTEX vertices[3] = {};
    const std::uint16_t indices[3] = {0, 1, 2};
    EXPECT_EQ(fatalText([&] { L3DEffectDrawer::_DrawCallback(*renderer, vertices, 3, indices, 3, &bad); }),
              "[L3DEffectManager::Draw] 未対応のblend(7)");
    renderer->DrawZSD();
}

}  // namespace
