// The depth-sorted queue with a recording callback, and the radix sort that
// orders its groups and triangles.
#include "render/renderer/l3d_radix_sort.h"
#include "render/renderer/l3d_renderer.h"
#include "tests/base/error_capture.h"
#include "tests/render/device/l3d_test_support.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

namespace {

// Copies the index array that l3dRadixSort returns into a vector the tests can compare. A null
// return becomes an empty vector. For example, keys {3, -1, 2, -5} give {3, 1, 2, 0}.
std::vector<uint32_t> sortOrder(const std::vector<float>& keys)
{
    const uint32_t* order = l3dRadixSort(uint32_t(keys.size()), keys.data());
    return order ? std::vector<uint32_t>(order, order + keys.size()) : std::vector<uint32_t>{};
}

// The order the sort promises: ascending, -0 before +0, equal keys in input
// order except negative ones, which come reversed; input already ascending
// comes back as it is.
std::vector<uint32_t> referenceOrder(const std::vector<float>& keys)
{
    std::vector<uint32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0u);
    // The check compares floats, not ranks, so {0.0f, -0.0f} counts as ascending (-0 < 0 is false)
    // and keeps {0, 1}, as the table expects.
    if (std::is_sorted(keys.begin(), keys.end())) return order;
    // Maps a float's bits to an unsigned value whose order is the float order. Negative keys have
    // all bits inverted, so a larger magnitude ranks lower. Other keys get the sign bit set, so
    // they rank above every negative key. For example, -0.0f (0x80000000) becomes 0x7FFFFFFF and
    // +0.0f (0) becomes 0x80000000, so -0 comes first.
    const auto rank = [&](uint32_t i) {
        uint32_t bits;
        std::memcpy(&bits, &keys[i], 4);
        return bits & 0x80000000u ? ~bits : bits | 0x80000000u;
    };
    // The stable sort keeps equal ranks in input order; the loop below then flips only the
    // negative runs.
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return rank(a) < rank(b); });
    // Walks runs of equal rank. For {-1, -2, -1}, the stable sort gives {1, 0, 2}. The run {0, 2}
    // holds negative keys, so it turns into {2, 0}, which gives {1, 2, 0}.
    for (size_t i = 0; i < order.size();) {
        size_t end = i + 1;
        while (end < order.size() && rank(order[end]) == rank(order[i])) ++end;
        if (std::signbit(keys[order[i]])) std::reverse(order.begin() + i, order.begin() + end);
        i = end;
    }
    return order;
}

// Hand-checked keys and orders, followed by the calls that must return null: a zero count or a
// null key pointer.
TEST(L3DRadixSort, OrdersItsTableOfCases)
{
    const struct {
        std::vector<float> keys;
        std::vector<uint32_t> order;
    } cases[] = {
        {{3, -1, 2, -5}, {3, 1, 2, 0}},
        {{1, 2, 3}, {0, 1, 2}},
        {{2, 2, 1}, {2, 0, 1}},          // equal keys keep their order
        {{-1, -2, -1}, {1, 2, 0}},       // equal negative ones turn round
        {{-3, -1, -2}, {0, 2, 1}},       // every key negative
        {{0.0f, -0.0f}, {0, 1}},         // already ascending as floats
        {{1.0f, -0.0f, 0.0f}, {1, 2, 0}},
        {{7}, {0}},
    };
    // PrintToString puts the failing keys into the message, since the table carries no names.
    for (const auto& c : cases) EXPECT_EQ(sortOrder(c.keys), c.order) << ::testing::PrintToString(c.keys);
    // Zero keys with a null pointer, zero keys with a real pointer, and one key with a null
    // pointer must all return null.
    EXPECT_EQ(l3dRadixSort(0, nullptr), nullptr);
    const float key = 1;
    EXPECT_EQ(l3dRadixSort(0, &key), nullptr);
    EXPECT_EQ(l3dRadixSort(1, nullptr), nullptr);
}

TEST(L3DRadixSort, AgreesWithAStableSortOnRandomKeys)
{
    // A fixed seed makes every run draw the same keys, so a failure can be reproduced.
    std::mt19937 random(20240611);
    // Up to 32 keys take the insertion sort, more the radix passes.
    for (uint32_t size : {2u, 3u, 17u, 32u, 33u, 255u, 256u, 257u, 1000u, 4096u, 5000u}) {
        // Each round draws its keys differently: a wide uniform range; quarter steps from -5 to 5
        // with many repeats; all negative; tiny positives; -0 mixed with 0 to 4; NaNs of both
        // signs among -3 to 3; and values up to 999 scaled by 2^-30 to 2^29 with a random sign.
        for (int round = 0; round < 7; ++round) {
            std::vector<float> keys(size);
            // The promised order is built by hand: a stable sort on a float-to-unsigned rank, then
            // equal negative runs are reversed, with an early exit for input that is already
            // ascending.
            for (float& key : keys) {
                switch (round) {
                case 0: key = std::uniform_real_distribution<float>(-1e6f, 1e6f)(random); break;
                case 1: key = float(int(random() % 41) - 20) * 0.25f; break;  // many equal keys
                case 2: key = -std::uniform_real_distribution<float>(0.0f, 100.0f)(random); break;
                case 3: key = std::uniform_real_distribution<float>(0.0f, 1e-3f)(random); break;
                case 4: key = random() % 3 == 0 ? -0.0f : float(random() % 5); break;
                case 5: {  // NaNs of either sign order by their bit patterns
                    const float nan = std::numeric_limits<float>::quiet_NaN();
                    key = random() % 4 == 0 ? (random() % 2 ? nan : -nan) : float(int(random() % 7) - 3);
                    break;
                }
                default: key = std::ldexp(float(random() % 1000), int(random() % 60) - 30) * (random() % 2 ? 1 : -1);
                }
            }
            // ASSERT stops at the first mismatch, so one broken size does not flood the log; the
            // message names the size and the round.
            ASSERT_EQ(sortOrder(keys), referenceOrder(keys)) << size << " keys, round " << round;
        }
    }
    // Freed arrays grow again on the next sort.
    l3dRadixSortTerm();
    EXPECT_EQ(sortOrder({2, 1}), (std::vector<uint32_t>{1, 0}));
}

// What the recording callback saw of one call.
struct DrawnBatch {
    std::vector<L3D_RENDERER_VERTEX> vertices;
    std::vector<uint16_t> indices;
    void* user;
    uint8_t fogOn;
    uint32_t fogColor;
    float fogScale;
};

// The callback is a plain function with no place for a capture, so batches go to this file-scope
// vector, which SetUp clears.
std::vector<DrawnBatch> drawn;

void record(L3DRenderer& renderer, const L3D_RENDERER_VERTEX* vertices, uint32_t vertexCount,
            const uint16_t* indices, uint32_t indexCount, void* user)
{
    // The fog fields are read from the renderer while the callback runs. This is how the tests see
    // the fog DrawZSD sets for each group.
    drawn.push_back({std::vector<L3D_RENDERER_VERTEX>(vertices, vertices + vertexCount),
                     std::vector<uint16_t>(indices, indices + indexCount), user, renderer.fogOn, renderer.fogColor,
                     renderer.fogScale});
}

// Behaves the same as record, but has a different address. Merging compares callbacks, so this one
// ends a run even when the user data matches.
void recordOther(L3DRenderer& renderer, const L3D_RENDERER_VERTEX* vertices, uint32_t vertexCount,
                 const uint16_t* indices, uint32_t indexCount, void* user)
{
    record(renderer, vertices, vertexCount, indices, indexCount, user);
}

// Vertices whose x says which they are and whose position is also where
// they sort.
std::vector<L3D_RENDERER_VERTEX> marked(uint32_t count, float first, float z = 0)
{
    std::vector<L3D_RENDERER_VERTEX> vertices(count);
    for (uint32_t i = 0; i < count; ++i) vertices[i].position = LVec3{first + float(i), 0, z};
    return vertices;
}

class L3DZsdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lErrSetMode(L3D_ERRMODE_SHOW);
        drawn.clear();
    }

    // Passes the same array for both vertex arguments. By default the flags are 0, so triangles
    // get depth-sorted, and the callback is record.
    void queue(const LVec3& position, const std::vector<L3D_RENDERER_VERTEX>& vertices,
               const std::vector<uint16_t>& indices, void* user, uint32_t flags = 0, L3DZsdCallback callback = record)
    {
        renderer.RegistZSDElement(position, uint32_t(vertices.size()), vertices.data(), vertices.data(),
                                  uint32_t(indices.size()), indices.data(), callback, user, flags);
    }

    ErrorCapture capture;
    L3DRenderer renderer;
    // Only the addresses of these are used, as distinct user-data values.
    int users[4] = {};
};

// Drawing an empty queue must make no calls, leave the fog as set, and allocate no group block.
TEST_F(L3DZsdTest, AnEmptyQueueDrawsNothingAndLeavesFogAndPools)
{
    renderer.fogOn = 1;
    renderer.fogColor = 0x123456;
    renderer.DrawZSD();
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(renderer.fogOn, 1);
    EXPECT_EQ(renderer.fogColor, 0x123456u);
    EXPECT_EQ(renderer.zsd.groupBlocks.GetCount(), 0u);
    EXPECT_EQ(renderer.zsd.freeGroupCount, 0u);
}

// Each group is drawn with the fog that was set when it was queued. Afterwards the fog set just
// before DrawZSD comes back. fogScale is set to the same number as fogColor, so one table checks
// both.
TEST_F(L3DZsdTest, GroupsAreDrawnFarthestFirstEachWithItsFogThenFogIsRestored)
{
    // Squared distances 4 and 9, queued near first; then one at 1.
    renderer.fogOn = 1;
    renderer.fogColor = 0x000004;
    renderer.fogScale = 4;
    queue({0, 2, 0}, marked(3, 40), {0, 1, 2}, &users[0]);
    renderer.fogColor = 0x000009;
    renderer.fogScale = 9;
    queue({0, 0, -3}, marked(3, 90), {0, 1, 2}, &users[1]);
    renderer.fogOn = 0;
    renderer.fogColor = 0x000001;
    renderer.fogScale = 1;
    queue({1, 0, 0}, marked(3, 10), {0, 1, 2}, &users[2]);
    renderer.fogOn = 1;
    renderer.fogColor = 0xABCDEF;
    renderer.fogScale = 0.5f;
    renderer.DrawZSD();

    ASSERT_EQ(drawn.size(), 3u);
    // The order is 9, 4, 1, farthest first. The third group was queued with fog off and is drawn
    // with fog off.
    const float firstX[3] = {90, 40, 10};
    const uint32_t colors[3] = {9, 4, 1};
    const uint8_t on[3] = {1, 1, 0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(drawn[i].vertices[0].position.x, firstX[i]);
        EXPECT_EQ(drawn[i].fogColor, colors[i]);
        EXPECT_EQ(drawn[i].fogScale, float(colors[i]));
        EXPECT_EQ(drawn[i].fogOn, on[i]);
    }
    EXPECT_EQ(renderer.fogOn, 1);
    EXPECT_EQ(renderer.fogColor, 0xABCDEFu);
    EXPECT_EQ(renderer.fogScale, 0.5f);
    // The queue is empty again: a second draw draws nothing.
    drawn.clear();
    renderer.DrawZSD();
    EXPECT_TRUE(drawn.empty());
    // After the draw every group and element is back in the free counts: 256 groups and 512
    // elements.
    EXPECT_EQ(renderer.zsd.freeGroupCount, 256u);
    EXPECT_EQ(renderer.zsd.freeElementCount, 512u);
}

// In the chain of calls below, rebased means each element's indices are shifted by the vertices
// merged ahead of it.
TEST_F(L3DZsdTest, RunsOfTheSameCallbackAndUserDataMergeWithRebasedIndices)
{
    // One group of three elements, another of one with the same callback and
    // user data, then one with other user data, then the first user data
    // with another callback: three calls.
    const std::vector<L3D_RENDERER_VERTEX> a = marked(3, 0);
    const std::vector<L3D_RENDERER_VERTEX> b = marked(4, 10);
    const std::vector<L3D_RENDERER_VERTEX> c = marked(3, 20);
    const std::vector<uint16_t> ia{0, 1, 2};
    const std::vector<uint16_t> ib{3, 2, 1};
    const std::vector<uint16_t> ic{2, 0, 1};
    // Elements are built back to front so that each can point at the next. Fields run: next,
    // vertex count, the two vertex pointers, index count, indices, callback, user, flags.
    L3D_RENDERER_ZSD_ELEMENT third{nullptr, 3, c.data(), c.data(), 3, ic.data(), record, &users[0], L3D_ZSD_ORDERED};
    L3D_RENDERER_ZSD_ELEMENT second{&third, 4, b.data(), b.data(), 3, ib.data(), record, &users[0], L3D_ZSD_ORDERED};
    L3D_RENDERER_ZSD_ELEMENT first{&second, 3, a.data(), a.data(), 3, ia.data(), record, &users[0], L3D_ZSD_ORDERED};
    // The group at z = 10 is the farthest, so its three elements come first. The group at z = 9
    // has the same callback and user, so it joins them: 3 + 4 + 3 + 3 = 13 vertices.
    renderer.RegistZSD(L3D_RENDERER_ZSD_GROUP{{0, 0, 10}, &first});
    queue({0, 0, 9}, marked(3, 30), {1, 2, 0}, &users[0], L3D_ZSD_ORDERED);
    queue({0, 0, 8}, marked(3, 40), {0, 1, 2}, &users[1]);
    queue({0, 0, 7}, marked(3, 50), {0, 1, 2}, &users[0], 0, recordOther);
    renderer.DrawZSD();

    ASSERT_EQ(drawn.size(), 3u);
    ASSERT_EQ(drawn[0].vertices.size(), 13u);
    const float xs[13] = {0, 1, 2, 10, 11, 12, 13, 20, 21, 22, 30, 31, 32};
    for (int i = 0; i < 13; ++i) EXPECT_EQ(drawn[0].vertices[i].position.x, xs[i]);
    // Each element's indices are shifted by the vertices before it. ib {3, 2, 1} + 3 gives {6, 5,
    // 4}, ic + 7 gives {9, 7, 8}, and {1, 2, 0} + 10 gives {11, 12, 10}.
    EXPECT_EQ(drawn[0].indices, (std::vector<uint16_t>{0, 1, 2, 6, 5, 4, 9, 7, 8, 11, 12, 10}));
    EXPECT_EQ(drawn[0].user, &users[0]);
    EXPECT_EQ(drawn[1].user, &users[1]);
    EXPECT_EQ(drawn[2].user, &users[0]);
    EXPECT_EQ(drawn[2].vertices[0].position.x, 50.0f);
}

TEST_F(L3DZsdTest, TrianglesAreDrawnFarFirstUnlessOrderedAndWholeTrianglesOnly)
{
    // Triangle t's vertices all lie at depth z[t].
    std::vector<L3D_RENDERER_VERTEX> vertices(12);
    // Depths 2, 8, -1 and 5 give keys (3z)^2 of 36, 576, 9 and 225. Drawn far first, that is
    // triangles 1, 3, 0, 2. Triangle 2 at -1 counts as nearer than triangle 0 at 2.
    const float depths[4] = {2, 8, -1, 5};
    for (int t = 0; t < 4; ++t) {
        for (int k = 0; k < 3; ++k) vertices[3 * t + k].position = LVec3{float(k), 0, depths[t]};
    }
    std::vector<uint16_t> indices(12);
    std::iota(indices.begin(), indices.end(), uint16_t{0});
    indices.push_back(0);  // two indices past the last triangle
    indices.push_back(1);
    queue({0, 0, 3}, vertices, indices, &users[0]);
    // With L3D_ZSD_ORDERED the indices come back unchanged, including the two extra ones (14 in
    // all). The sorted copy drops them and keeps 12.
    queue({0, 0, 2}, vertices, indices, &users[1], L3D_ZSD_ORDERED);
    // Fewer than three indices stay as they come.
    queue({0, 0, 1}, vertices, {5, 4}, &users[2]);
    renderer.DrawZSD();

    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].indices, (std::vector<uint16_t>{3, 4, 5, 9, 10, 11, 0, 1, 2, 6, 7, 8}));
    EXPECT_EQ(drawn[1].indices, indices);
    EXPECT_EQ(drawn[2].indices, (std::vector<uint16_t>{5, 4}));
    // Five indices without the flag: only the first triangle.
    drawn.clear();
    // Indices 4 and 5 do not make a whole triangle, so without the flag they are dropped.
    queue({0, 0, 1}, vertices, {2, 1, 0, 4, 5}, &users[0]);
    renderer.DrawZSD();
    EXPECT_EQ(drawn[0].indices, (std::vector<uint16_t>{2, 1, 0}));
}

// Two triangles take a shortcut past the sort, so the test computes the order the sort would give
// and requires the same result.
TEST_F(L3DZsdTest, TwoTrianglesAreOrderedAsTheSortOrdersTheirKeys)
{
    // A quad's two triangles take a shortcut past the sort: the same order
    // for nearer, farther, equal and NaN depths.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float first, second;
    } depths[] = {{1, 2}, {2, 1}, {3, 3}, {nan, 1}, {1, nan}, {0.0f, -0.0f}};
    const std::vector<uint16_t> indices{0, 1, 2, 3, 4, 5};
    for (const auto& d : depths) {
        std::vector<L3D_RENDERER_VERTEX> vertices(6);
        for (int k = 0; k < 3; ++k) {
            vertices[k].position = LVec3{0, 0, d.first};
            vertices[3 + k].position = LVec3{0, 0, d.second};
        }
        std::vector<float> keys(2);
        for (int t = 0; t < 2; ++t) {
            // The key is summed left to right and squared. It must be the same float the queue
            // computes, since a different summing order can round differently.
            const float z = (vertices[3 * t].position.z + vertices[3 * t + 1].position.z) + vertices[3 * t + 2].position.z;
            keys[t] = z * z;
        }
        // sortOrder ascends, so its last entry is the farther triangle, which is drawn first. With
        // equal keys, such as {3, 3} or {0, -0}, both squares are equal, the order stays {0, 1},
        // and triangle 1 is drawn first.
        const uint32_t far = sortOrder(keys)[1];
        std::vector<uint16_t> expected;
        for (uint32_t t : {far, 1 - far})
            for (uint16_t k = 0; k < 3; ++k) expected.push_back(uint16_t(3 * t + k));
        drawn.clear();
        queue({0, 0, 1}, vertices, indices, &users[0]);
        renderer.DrawZSD();
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].indices, expected) << d.first << ", " << d.second;
    }
}

// The test uses 7 hand-made quads plus 200 random ones, each under both flag values.
TEST_F(L3DZsdTest, TheQueuesOwnQuadTableIsOrderedAsACopyOfItIs)
{
    // The quad table takes a shortcut past the index check and the general
    // two-triangle order; a copy of the same indices takes neither. Both
    // must draw the same order, bit for bit the same keys deciding it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<std::vector<LVec3>> quads = {
        {{-1, 1, 5}, {-1, -1, 5}, {1, 1, 5}, {1, -1, 5}},          // equal keys
        {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 9}},              // second farther
        {{0, 0, 9}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}},              // first farther
        {{1e8f, 0, 0}, {-1e8f, 0, 0}, {1, 0, 0}, {1e8f, 0, 0}},    // summed in another order, the other way
        {{0, nan, 0}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}},            // NaN keys
        {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, nan, 0}},
        {{0.0f, 0, -0.0f}, {-0.0f, 0, 0.0f}, {0, 0, 0}, {-0.0f, 0, -0.0f}},
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-100.0f, 100.0f);
    for (int q = 0; q < 200; ++q) {
        std::vector<LVec3> quad(4);
        for (LVec3& p : quad) p = LVec3{coordinate(random), coordinate(random), coordinate(random)};
        quads.push_back(quad);
    }
    // A copy has the same values as the table, but a different address, so it cannot be recognized
    // as the table.
    const std::vector<uint16_t> copy(l3dZsdQuadIndices, l3dZsdQuadIndices + 6);
    for (const std::vector<LVec3>& quad : quads) {
        std::vector<L3D_RENDERER_VERTEX> vertices(4);
        for (int k = 0; k < 4; ++k) vertices[k].position = quad[k];
        for (uint32_t flags : {0u, L3D_ZSD_ORDERED}) {
            // The two elements have different callbacks and users, so they never merge. Each one
            // gets its own batch from the same group.
            L3D_RENDERER_ZSD_ELEMENT copied{nullptr, 4, vertices.data(), vertices.data(), 6, copy.data(), recordOther,
                                            &users[1], flags};
            L3D_RENDERER_ZSD_ELEMENT own{&copied, 4, vertices.data(), vertices.data(), 6, l3dZsdQuadIndices, record,
                                         &users[0], flags};
            drawn.clear();
            renderer.RegistZSD(L3D_RENDERER_ZSD_GROUP{{0, 0, 1}, &own});
            renderer.DrawZSD();
            ASSERT_EQ(drawn.size(), 2u);
            EXPECT_EQ(drawn[0].indices, drawn[1].indices)
                << quad[0].x << " " << quad[0].y << " " << quad[0].z << ", flags " << flags;
        }
    }
    // Fewer than four vertices leave the table to the general check.
    const std::vector<L3D_RENDERER_VERTEX> three = marked(3, 0);
    L3D_RENDERER_ZSD_ELEMENT tooFew{nullptr, 3, three.data(), three.data(), 6, l3dZsdQuadIndices, record, &users[0], 0};
    EXPECT_EQ(fatalText([&] { renderer.RegistZSD(L3D_RENDERER_ZSD_GROUP{{0, 0, 1}, &tooFew}); }),
              "[L3DRenderer::RegistZSD] 頂点番号(3)が頂点数(3)を超えている");
}

// After queuing, the caller overwrites both arrays. The draw must still show x = 7 and indices {0,
// 2, 1}.
TEST_F(L3DZsdTest, TheQueueKeepsCopiesSoCallersMayReuseTheirArrays)
{
    std::vector<L3D_RENDERER_VERTEX> vertices = marked(3, 7);
    std::vector<uint16_t> indices{0, 2, 1};
    queue({0, 0, 1}, vertices, indices, &users[0], L3D_ZSD_ORDERED);
    vertices = marked(3, 100);
    indices = {1, 1, 1};
    renderer.DrawZSD();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].vertices[0].position.x, 7.0f);
    EXPECT_EQ(drawn[0].indices, (std::vector<uint16_t>{0, 2, 1}));
}

// The first element points into the reserved storage and must be queued by that same pointer. The
// second element's vertices must be copied somewhere else.
TEST_F(L3DZsdTest, VerticesWrittenIntoTheQueueAreKeptInPlaceAndSortedThere)
{
    // Two triangles, the second farther: written into the queue's storage,
    // queued beside a copied element, and drawn from where they were written.
    L3D_RENDERER_VERTEX* own = renderer.ReserveZSDVertices(6);
    const std::vector<L3D_RENDERER_VERTEX> near = marked(3, 0, 1);
    // The triangle at z = 1 has key 9 and the one at z = 9 has key 729. Indices 3 to 5 are drawn
    // first.
    const std::vector<L3D_RENDERER_VERTEX> far = marked(3, 10, 9);
    std::copy(near.begin(), near.end(), own);
    std::copy(far.begin(), far.end(), own + 3);
    const std::vector<L3D_RENDERER_VERTEX> copied = marked(3, 20);
    const uint16_t indices[6] = {0, 1, 2, 3, 4, 5};
    L3D_RENDERER_ZSD_ELEMENT second{nullptr, 3, copied.data(), copied.data(), 3, indices, record, &users[1], 0};
    L3D_RENDERER_ZSD_ELEMENT first{&second, 6, own, own, 6, indices, record, &users[0], 0};
    renderer.RegistZSD(L3D_RENDERER_ZSD_GROUP{{0, 0, 1}, &first});
    EXPECT_EQ(renderer.zsd.head->first->vertices, own);
    EXPECT_NE(renderer.zsd.head->first->next->vertices, copied.data());
    renderer.DrawZSD();
    ASSERT_EQ(drawn.size(), 2u);
    ASSERT_EQ(drawn[0].vertices.size(), 6u);
    EXPECT_EQ(drawn[0].vertices[3].position.x, 10.0f);
    EXPECT_EQ(drawn[0].indices, (std::vector<uint16_t>{3, 4, 5, 0, 1, 2}));
    EXPECT_EQ(drawn[1].vertices[0].position.x, 20.0f);
    // The next frame's storage is the same: nothing more was allocated.
    EXPECT_EQ(renderer.ReserveZSDVertices(6), own);
}

// An element whose vertices start inside the reserved block may only use the vertices left after
// its start. The refusal reports that remainder.
TEST_F(L3DZsdTest, VerticesKeptInPlaceMustLieInsideWhatWasReserved)
{
    L3D_RENDERER_VERTEX* own = renderer.ReserveZSDVertices(6);
    const std::vector<L3D_RENDERER_VERTEX> written = marked(6, 0);
    std::copy(written.begin(), written.end(), own);
    const uint16_t indices[3] = {0, 1, 2};
    struct {
        uint32_t from;
        uint32_t count;
        const char* refusal;
    } const cases[] = {
        {0, 6, nullptr},
        {3, 3, nullptr},
        {0, 7, "[L3DRenderer::RegistZSD] 頂点数(7)が確保された頂点数(6)を超えている"},
        {4, 3, "[L3DRenderer::RegistZSD] 頂点数(3)が確保された頂点数(2)を超えている"},
        {6, 3, "[L3DRenderer::RegistZSD] 頂点数(3)が確保された頂点数(0)を超えている"},
    };
    for (const auto& c : cases) {
        L3D_RENDERER_ZSD_ELEMENT element{nullptr, c.count, own + c.from, own + c.from, 3, indices,
                                         record,  &users[0], 0};
        const auto regist = [&] { renderer.RegistZSD(L3D_RENDERER_ZSD_GROUP{{0, 0, 1}, &element}); };
        if (c.refusal)
            EXPECT_EQ(fatalText(regist), c.refusal) << c.from << " " << c.count;
        else
            regist();
    }
    // The refused elements stay queued empty; the others draw.
    renderer.DrawZSD();
    size_t vertexCount = 0;
    for (const DrawnBatch& batch : drawn) vertexCount += batch.vertices.size();
    // Only the two accepted elements contribute vertices: 6 + 3 = 9, however the batches merged.
    EXPECT_EQ(vertexCount, 9u);
}

// An index equal to the vertex count is refused with or without the flag. The element stays queued
// and is drawn with no indices.
TEST_F(L3DZsdTest, AnIndexPastTheVerticesIsRefusedAndTheQueueStaysWhole)
{
    const std::vector<L3D_RENDERER_VERTEX> vertices = marked(3, 0);
    for (uint32_t flags : {0u, L3D_ZSD_ORDERED}) {
        EXPECT_EQ(fatalText([&] { queue({0, 0, 1}, vertices, {0, 1, 3}, &users[0], flags); }),
                  "[L3DRenderer::RegistZSD] 頂点番号(3)が頂点数(3)を超えている");
    }
    // Past the last whole triangle an index is dropped, not checked.
    queue({0, 0, 1}, vertices, {0, 1, 2, 9}, &users[1]);
    renderer.DrawZSD();
    // The two refused elements share callback and user, so they come out as one batch with no
    // indices, followed by the good one.
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_TRUE(drawn[0].indices.empty());
    EXPECT_EQ(drawn[1].indices, (std::vector<uint16_t>{0, 1, 2}));
}

// Release drops the queued group but keeps one block of 256 free groups. The next draw makes no
// calls.
TEST_F(L3DZsdTest, ReleasingTheRendererForgetsWhatWasQueued)
{
    queue({0, 0, 1}, marked(3, 0), {0, 1, 2}, &users[0]);
    renderer.Release();
    EXPECT_EQ(renderer.zsd.groupCount, 0u);
    EXPECT_EQ(renderer.zsd.freeGroupCount, 256u);
    renderer.DrawZSD();
    EXPECT_TRUE(drawn.empty());
}

TEST_F(L3DZsdTest, PoolsGrowByWholeBlocksAndAreReused)
{
    const std::vector<L3D_RENDERER_VERTEX> vertices = marked(3, 0);
    for (int frame = 0; frame < 2; ++frame) {
        // The 257 groups at distinct depths alternate between two users, so none merge and 257
        // calls are made.
        for (int g = 0; g < 257; ++g) queue({0, 0, float(g)}, vertices, {0, 1, 2}, &users[g % 2]);
        // 257 groups need two blocks, which leaves 512 - 257 = 255 free. The second frame reuses
        // them without adding blocks. The elements still fit in one block.
        EXPECT_EQ(renderer.zsd.groupBlocks.GetCount(), 2u);
        EXPECT_EQ(renderer.zsd.freeGroupCount, 255u);
        EXPECT_EQ(renderer.zsd.elementBlocks.GetCount(), 1u);
        renderer.DrawZSD();
        EXPECT_EQ(renderer.zsd.freeGroupCount, 512u);
        EXPECT_EQ(drawn.size(), 257u);
        drawn.clear();
    }
}

// Two halves of 32,768 vertices use index values up to 65,535, so they merge into a single batch.
TEST_F(L3DZsdTest, AMergedBatchNeverPassesWhatSixteenBitIndicesName)
{
    // Halves of 32,768 vertices fill one batch exactly; one vertex more
    // begins the next.
    const std::vector<L3D_RENDERER_VERTEX> half = marked(32768, 0);
    const std::vector<L3D_RENDERER_VERTEX> one = marked(3, 0);
    queue({0, 0, 4}, half, {0, 1, 32767}, &users[0], L3D_ZSD_ORDERED);
    queue({0, 0, 3}, half, {32767, 1, 0}, &users[0], L3D_ZSD_ORDERED);
    queue({0, 0, 2}, one, {0, 1, 2}, &users[0], L3D_ZSD_ORDERED);
    queue({0, 0, 1}, one, {2, 1, 0}, &users[0], L3D_ZSD_ORDERED);
    renderer.DrawZSD();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].vertices.size(), 65536u);
    // The second half's {32767, 1, 0} is shifted by 32,768 to {65535, 32769, 32768}. The two small
    // groups then merge in a new batch, and {2, 1, 0} becomes {5, 4, 3}.
    EXPECT_EQ(drawn[0].indices, (std::vector<uint16_t>{0, 1, 32767, 65535, 32769, 32768}));
    EXPECT_EQ(drawn[1].vertices.size(), 6u);
    EXPECT_EQ(drawn[1].indices, (std::vector<uint16_t>{0, 1, 2, 5, 4, 3}));
}

} // namespace
