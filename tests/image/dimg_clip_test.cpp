#include "image/dimg_clip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

namespace {

constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();

struct Rect {
    std::int32_t x, y;
    std::uint32_t w, h;
    bool operator==(const Rect&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rect& r)
{
    return out << "(" << r.x << ", " << r.y << ", " << r.w << "x" << r.h << ")";
}

TEST(DimgClipRect, Table)
{
    struct Case {
        std::int32_t dx, dy, sx, sy;
        std::uint32_t w, h;
        std::uint32_t dstW, dstH, srcW, srcH;
        std::int32_t outDx, outDy, outSx, outSy;
        std::uint32_t outW, outH;
    };
    const Case cases[] = {
        // destination x -3: 3 columns cut, the source advanced by 3
        {-3, 0, 0, 0, 10, 4, 20, 20, 20, 20, 0, 0, 3, 0, 7, 4},
        // destination -2 and source -3: destination column 1 meets source column 0
        {-2, 0, -3, 0, 10, 4, 20, 20, 20, 20, 1, 0, 0, 0, 7, 4},
        // wholly left of the image: width 0, the source still advanced
        {-12, 0, 0, 0, 10, 4, 20, 20, 20, 20, 0, 0, 12, 0, 0, 4},
        // beyond the right edge
        {25, 0, 0, 0, 4, 4, 20, 20, 20, 20, 25, 0, 0, 0, 0, 4},
        // the same on the y axis
        {0, -1, 0, -3, 4, 10, 20, 20, 20, 20, 0, 2, 0, 0, 4, 7},
        // both edges: the smaller image wins
        {0, 0, 0, 0, 30, 30, 20, 25, 22, 15, 0, 0, 0, 0, 20, 15},
        {5, 0, 2, 0, 30, 1, 20, 1, 10, 1, 5, 0, 2, 0, 8, 1},
        // a size that would wrap a 32-bit sum
        {10, 0, 0, 0, 0xFFFFFFFFu, 1, 20, 1, 100, 1, 10, 0, 0, 0, 10, 1},
        // INT_MIN origins: no negation overflow, the other origin saturates
        {kIntMin, 0, 5, 0, 10, 1, 20, 1, 20, 1, 0, 0, kIntMax, 0, 0, 1},
        {100, 0, kIntMin, 0, 10, 1, 20, 1, 20, 1, kIntMax, 0, 0, 0, 0, 1},
        {0, kIntMin, 0, kIntMin, 1, 0xFFFFFFFFu, 1, 20, 1, 20, 0, 0, 0, 0, 1, 20},
    };
    for (const Case& c : cases) {
        std::int32_t dx = c.dx, dy = c.dy, sx = c.sx, sy = c.sy;
        std::uint32_t w = c.w, h = c.h;
        DimgClipRect(dx, dy, sx, sy, w, h, c.dstW, c.dstH, c.srcW, c.srcH);
        EXPECT_EQ((Rect{dx, dy, w, h}), (Rect{c.outDx, c.outDy, c.outW, c.outH}));
        EXPECT_EQ(sx, c.outSx);
        EXPECT_EQ(sy, c.outSy);
    }
}

struct ScaledCase {
    Rect dst;
    std::uint32_t dstW, dstH;
    Rect src;
    std::uint32_t srcW, srcH;
    Rect outDst, outSrc;
};

void CheckScaled(const ScaledCase& c)
{
    Rect d = c.dst;
    Rect s = c.src;
    DimgClipRectScaled(d.x, d.y, d.w, d.h, c.dstW, c.dstH, s.x, s.y, s.w, s.h, c.srcW, c.srcH);
    EXPECT_EQ(d, c.outDst) << "from " << c.dst << " and " << c.src;
    EXPECT_EQ(s, c.outSrc) << "from " << c.dst << " and " << c.src;
}

TEST(DimgClipRectScaled, Table)
{
    const ScaledCase cases[] = {
        // ratio 2: 5 / 2 = 2.5 rounds to 2, 7 / 2 = 3.5 rounds to 4
        {{0, 0, 8, 1}, 5, 1, {0, 0, 4, 1}, 4, 1, {0, 0, 5, 1}, {0, 0, 2, 1}},
        {{0, 0, 8, 1}, 7, 1, {0, 0, 4, 1}, 4, 1, {0, 0, 7, 1}, {0, 0, 4, 1}},
        // a source request larger than its image cuts the destination in proportion
        {{0, 0, 100, 100}, 100, 100, {0, 0, 50, 50}, 40, 40, {0, 0, 80, 80}, {0, 0, 40, 40}},
        // equal requests on equal images: unchanged
        {{0, 0, 30, 20}, 30, 20, {0, 0, 30, 20}, 30, 20, {0, 0, 30, 20}, {0, 0, 30, 20}},
        // equal requests larger than both: both cut to the smaller image and kept equal
        {{0, 0, 64, 64}, 50, 40, {0, 0, 64, 64}, 45, 48, {0, 0, 45, 40}, {0, 0, 45, 40}},
        // an empty source leaves everything as it came, negative origins included
        {{-4, -4, 10, 10}, 5, 5, {-1, 0, 0, 10}, 5, 5, {-4, -4, 10, 10}, {-1, 0, 0, 10}},
        {{-4, -4, 10, 10}, 5, 5, {0, 0, 10, 0}, 5, 5, {-4, -4, 10, 10}, {0, 0, 10, 0}},
        // negative destination origin, ratio 2: 3 destination columns are 1.5 -> 2 source columns
        {{-3, 0, 8, 1}, 20, 1, {0, 0, 4, 1}, 20, 1, {0, 0, 5, 1}, {2, 0, 2, 1}},
        // negative source origin, ratio 2: 1 source column is 2 destination columns
        {{0, 0, 8, 1}, 20, 1, {-1, 0, 4, 1}, 20, 1, {2, 0, 6, 1}, {0, 0, 3, 1}},
        // a zero ratio with a negative destination origin: that axis becomes empty
        {{-5, 0, 0, 4}, 20, 20, {3, 0, 10, 4}, 20, 20, {0, 0, 0, 4}, {0, 0, 0, 4}},
        {{0, -5, 4, 0}, 20, 20, {0, 3, 4, 10}, 20, 20, {0, 0, 4, 0}, {0, 0, 4, 0}},
        // a zero ratio past the right edge stays empty on both sides
        {{30, 0, 0, 4}, 20, 20, {0, 0, 10, 4}, 20, 20, {30, 0, 0, 4}, {0, 0, 0, 4}},
        // INT_MIN origins
        {{kIntMin, 0, 10, 1}, 20, 1, {0, 0, 10, 1}, 20, 1, {0, 0, 0, 1}, {kIntMax, 0, 0, 1}},
        {{0, 0, 20, 1}, 20, 1, {kIntMin, 0, 10, 1}, 20, 1, {kIntMax, 0, 0, 1}, {0, 0, 0, 1}},
        // extreme ratios: the cut side keeps its proportion, here less than a pixel
        {{0, 0, 0xFFFFFFFFu, 1}, 100, 1, {0, 0, 1, 1}, 1, 1, {0, 0, 100, 1}, {0, 0, 0, 1}},
        {{0, 0, 1, 1}, 1, 1, {0, 0, 0xFFFFFFFFu, 1}, 100, 1, {0, 0, 0, 1}, {0, 0, 100, 1}},
    };
    for (const ScaledCase& c : cases) {
        CheckScaled(c);
    }
}

// Whatever the requests, both clipped rectangles lie inside their images
// (the guarantee the stretched transfer relies on).
TEST(DimgClipRectScaled, ResultsAlwaysLieInsideTheImages)
{
    std::mt19937 random(5);
    auto pick = [&](std::uint32_t low, std::uint32_t high) {
        return std::uniform_int_distribution<std::uint32_t>(low, high)(random);
    };
    for (int round = 0; round < 200000; ++round) {
        const std::uint32_t limit = round % 2 == 0 ? 64 : 65535;
        const std::uint32_t dstW = pick(1, limit), dstH = pick(1, limit), srcW = pick(1, limit), srcH = pick(1, limit);
        Rect d{-static_cast<std::int32_t>(pick(0, 3)) * static_cast<std::int32_t>(pick(0, limit)), 0,
               pick(1, 3 * limit), pick(1, 3 * limit)};
        Rect s{-static_cast<std::int32_t>(pick(0, 3)) * static_cast<std::int32_t>(pick(0, limit)), 0,
               pick(1, 3 * limit), pick(1, 3 * limit)};
        const Rect inD = d;
        const Rect inS = s;
        DimgClipRectScaled(d.x, d.y, d.w, d.h, dstW, dstH, s.x, s.y, s.w, s.h, srcW, srcH);
        ASSERT_GE(d.x, 0);
        ASSERT_GE(s.x, 0);
        if (d.w != 0 && s.w != 0) {
            ASSERT_LE(std::int64_t{d.x} + d.w, dstW) << inD << " " << inS << " images " << dstW << ", " << srcW;
            ASSERT_LE(std::int64_t{s.x} + s.w, srcW) << inD << " " << inS << " images " << dstW << ", " << srcW;
        }
        if (d.h != 0 && s.h != 0) {
            ASSERT_LE(d.h, dstH);
            ASSERT_LE(s.h, srcH);
        }
    }
}

} // namespace
