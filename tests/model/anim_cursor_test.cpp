// Playback position within a track and the placement history.
#include "model/anim/l3d_anim_cursor.h"
#include "model/anim/l3d_mat_placement.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Runtime keys with the given durations; only durations matter here.
L3D_ANIMINST_KEYS Slot(const std::vector<std::uint32_t>& durations, std::uint32_t loopKey)
{
    L3D_ANIMINST_KEYS slot;
    slot.keyCount = static_cast<std::uint32_t>(durations.size());
    slot.loopKey = loopKey;
    slot.keys.Alloc(durations.size());
    for (std::size_t i = 0; i < durations.size(); ++i)
        slot.keys[i] = L3D_ANIMINST_KEY{durations[i], 0, {}, {}, {}};
    return slot;
}

// Durations 10 and 10 with loopKey 1: steps 0 to 9 show key 0 and steps 10 to 19 key 1. Step 20
// wraps from the end of key 1 back to key 1, so the index stays 1 while t starts again at 0.
TEST(AnimCursor, StepsWalkKeysAndLoop)
{
    const L3D_ANIMINST_KEYS slot = Slot({10, 10}, 1);
    L3D_ANIM_CURSOR cursor;
    l3dAnimRewindKeys(&slot, cursor);
    std::vector<std::pair<std::uint32_t, float>> shown;
    for (int step = 0; step < 21; ++step) {
        // t is the share of the current key already played; the first advance after a rewind gives
        // key 0 at t 0.
        const float t = l3dAnimAdvanceKeys(slot, cursor, 1);
        shown.emplace_back(cursor.keyIndex, t);
    }
    for (int step = 0; step < 21; ++step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(shown[step].first, step < 10 ? 0u : 1u);
        EXPECT_FLOAT_EQ(shown[step].second, static_cast<float>(step % 10) / 10.0f);
    }
}

TEST(AnimCursor, SeveralFramesAtOnceMatchSingleSteps)
{
    const L3D_ANIMINST_KEYS slot = Slot({3, 5, 2, 4}, 1);
    L3D_ANIM_CURSOR many;
    L3D_ANIM_CURSOR single;
    l3dAnimRewindKeys(&slot, many);
    l3dAnimRewindKeys(&slot, single);
    // These counts add up to 34 frames, well past the 14 of the whole track, so the several-frame
    // path must cross the wrap to loopKey 1 more than once.
    for (const std::uint32_t frames : {1u, 3u, 7u, 1u, 20u, 2u}) {
        SCOPED_TRACE(frames);
        float t = 0.0f;
        for (std::uint32_t i = 0; i < frames; ++i)
            t = l3dAnimAdvanceKeys(slot, single, 1);
        EXPECT_FLOAT_EQ(l3dAnimAdvanceKeys(slot, many, frames), t);
        EXPECT_EQ(many.keyIndex, single.keyIndex);
        EXPECT_EQ(many.remaining, single.remaining);
    }
    // Two frames left, three on: the next key at its start.
    L3D_ANIM_CURSOR cursor{0, 2};
    // Key 0 has 3 frames; with 2 left, two frames finish it and the third is frame 0 of key 1.
    EXPECT_FLOAT_EQ(l3dAnimAdvanceKeys(slot, cursor, 3), 0.0f);
    EXPECT_EQ(cursor.keyIndex, 1u);
}

TEST(AnimCursor, RewindWithoutKeysKeepsTheFramesLeft)
{
    const L3D_ANIMINST_KEYS empty;
    L3D_ANIM_CURSOR cursor{4, 7};
    // Without keys the rewind still resets keyIndex but leaves remaining as it was, for an empty
    // slot and a null one alike.
    l3dAnimRewindKeys(&empty, cursor);
    EXPECT_EQ(cursor.keyIndex, 0u);
    EXPECT_EQ(cursor.remaining, 7u);
    l3dAnimRewindKeys(nullptr, cursor);
    EXPECT_EQ(cursor.remaining, 7u);
}

TEST(AnimCursor, PlacementRestartsAndFollows)
{
    L3D_PLACEMENT placement{};
    const LQuat q0{0.0f, 0.0f, 0.0f, 1.0f};
    const LQuat q1{0.0f, 1.0f, 0.0f, 0.0f};
    // A restart sets the previous position and rotation to the new ones, so delta is zero and the
    // previous scale starts at 1.
    l3dPlacementFollow(placement, true, LVec3{1, 2, 3}, q0);
    EXPECT_FLOAT_EQ(placement.previousPosition.y, 2.0f);
    EXPECT_FLOAT_EQ(placement.delta.x, 0.0f);
    EXPECT_FLOAT_EQ(placement.previousRotation.w, 1.0f);
    EXPECT_FLOAT_EQ(placement.previousScale.z, 1.0f);
    // A follow keeps the last position as previous and takes delta as new minus old: x 4 - 1 = 3,
    // z 1 - 3 = -2.
    l3dPlacementFollow(placement, false, LVec3{4, 2, 1}, q1);
    EXPECT_FLOAT_EQ(placement.delta.x, 3.0f);
    EXPECT_FLOAT_EQ(placement.delta.z, -2.0f);
    EXPECT_FLOAT_EQ(placement.previousPosition.x, 1.0f);
    EXPECT_FLOAT_EQ(placement.previousRotation.w, 1.0f);
    EXPECT_FLOAT_EQ(placement.rotation.y, 1.0f);
}

TEST(AnimCursor, WorldMatrixOfAPlacementScalesTurnsThenMoves)
{
    L3D_PLACEMENT placement{};
    placement.position = LVec3{10, 20, 30};
    // This far-off previous position must not move the result, as the matrix uses the current
    // position only.
    placement.previousPosition = LVec3{99, 99, 99};
    placement.rotation = LQuat{0.0f, 0.0f, 0.70710677f, 0.70710677f}; // a quarter about z
    placement.scale = LVec3{2, 3, 4};
    LMat world;
    l3dMatFromPlacement(world, placement);
    LVec3 p;
    // (1, 1, 1) scaled by (2, 3, 4) is (2, 3, 4); a quarter turn about z takes (x, y) to (-y, x),
    // giving (-3, 2, 4); adding (10, 20, 30) gives (7, 22, 34).
    l3dVec3TransformCoord(p, LVec3{1, 1, 1}, world);
    EXPECT_NEAR(p.x, 10 - 3, 1e-5f);
    EXPECT_NEAR(p.y, 20 + 2, 1e-5f);
    EXPECT_NEAR(p.z, 30 + 4, 1e-5f);
}

} // namespace
