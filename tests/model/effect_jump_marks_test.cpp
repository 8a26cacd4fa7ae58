#include "model/effect/l3d_effect_jump_marks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace {

// What the table must answer: for each root and kind with live parts, their
// count and the last jump sent to them since the first of them was made.
struct Expected {
    std::uint32_t parts = 0;
    std::uint64_t stamp = 0;
    std::int32_t frame = 0;
};

using Key = std::pair<const void*, std::uint32_t>;

void ExpectSame(const L3DEffectJumpMarks& marks, const std::map<Key, Expected>& expected, const char (&roots)[4],
                std::uint32_t kinds)
{
    for (const char& root : roots) {
        for (std::uint32_t kind = 0; kind < kinds; ++kind) {
            const auto it = expected.find(Key{&root, kind});
            const L3D_EFFECT_JUMPMARK* mark = marks.After(&root, kind, 0);
            if (it == expected.end() || it->second.stamp == 0) {
                ASSERT_EQ(mark, nullptr) << "root " << &root - roots << " kind " << kind;
                continue;
            }
            ASSERT_NE(mark, nullptr) << "root " << &root - roots << " kind " << kind;
            EXPECT_EQ(mark->stamp, it->second.stamp);
            EXPECT_EQ(mark->frame, it->second.frame);
            EXPECT_EQ(mark->parts, it->second.parts);
            EXPECT_EQ(marks.After(&root, kind, mark->stamp), nullptr) << "only a later mark is due";
        }
    }
}

// Parts of many roots and kinds come and go at random, and jumps reach the
// kinds with live parts: the table answers as a map that kept every mark
// would, among parts that look only at jumps made in their lifetime; and
// however the kinds churn, it holds no more slots than four for each mark
// that was alive at once.
TEST(EffectJumpMarks, MarksLiveWithTheirPartsAndTheTableFollowsTheMostAlive)
{
    constexpr std::uint32_t kKinds = 300;
    const char roots[4] = {};
    std::mt19937 random(7);
    std::map<Key, Expected> expected;
    std::vector<Key> live; // one entry per live part
    L3DEffectJumpMarks marks;
    std::uint64_t clock = 0;
    std::size_t mostAlive = 0;
    for (int step = 0; step < 20000; ++step) {
        const Key key{&roots[random() % 4], static_cast<std::uint32_t>(random() % kKinds)};
        // Parts come more often than they go for the first half, then less.
        const std::uint32_t roll = random() % 10;
        const bool growing = step < 10000;
        if (roll < (growing ? 5u : 2u)) {
            marks.AddPart(key.first, key.second);
            ++expected[key].parts;
            live.push_back(key);
        } else if (roll < 8 && !live.empty()) {
            const std::size_t at = random() % live.size();
            const Key gone = live[at];
            live[at] = live.back();
            live.pop_back();
            marks.RemovePart(gone.first, gone.second);
            if (--expected[gone].parts == 0)
                expected.erase(gone);
        } else {
            const std::int32_t frame = static_cast<std::int32_t>(random() % 1000);
            marks.Set(key.first, key.second, ++clock, frame);
            const auto it = expected.find(key);
            if (it != expected.end()) {
                it->second.stamp = clock;
                it->second.frame = frame;
            }
        }
        mostAlive = std::max(mostAlive, expected.size());
        ASSERT_LE(marks.GetSlotCount(), std::max<std::size_t>(16, 4 * mostAlive));
        if (step % 500 == 0)
            ExpectSame(marks, expected, roots, kKinds);
    }
    ExpectSame(marks, expected, roots, kKinds);
    while (!live.empty()) {
        marks.RemovePart(live.back().first, live.back().second);
        live.pop_back();
    }
    ExpectSame(marks, {}, roots, kKinds);
}

// A jump of a kind that has no live parts is kept nowhere: no mark, and no
// table, however many kinds are jumped.
TEST(EffectJumpMarks, AJumpOfAKindWithoutLivePartsKeepsNothing)
{
    const char root = 0;
    L3DEffectJumpMarks marks;
    for (std::uint32_t kind = 0; kind < 10000; ++kind)
        marks.Set(&root, kind, kind + 1, 5);
    EXPECT_EQ(marks.GetSlotCount(), 0u);
    marks.AddPart(&root, 3);
    for (std::uint32_t kind = 0; kind < 10000; ++kind)
        marks.Set(&root, kind, 20000 + kind, 5);
    EXPECT_EQ(marks.After(&root, 2, 0), nullptr);
    ASSERT_NE(marks.After(&root, 3, 0), nullptr);
    EXPECT_EQ(marks.After(&root, 3, 0)->stamp, 20003u);
    marks.RemovePart(&root, 3);
    marks.AddPart(&root, 3);
    EXPECT_EQ(marks.After(&root, 3, 0), nullptr) << "a part made after the jump is not sent";
    marks.RemovePart(&root, 3);
}

} // namespace
