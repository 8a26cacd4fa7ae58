// Runtime keys of a track, their evaluation and the quaternion helpers.
#include "model/anim/l3d_anim_key.h"
#include "model/anim/l3d_anim_quat.h"
#include "anim_test_support.h"
#include "model_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

LQuat AboutZ(float angle)
{
    return LQuat{0.0f, 0.0f, std::sin(angle / 2), std::cos(angle / 2)};
}

KeySpec At(std::uint32_t frame, float x, std::uint32_t flags = 0)
{
    return KeySpec{frame, flags, {x, 2 * x, -x}, AboutZ(x * 0.1f), {1 + x, 1, 1}};
}

void ExpectQuat(const LQuat& q, const LQuat& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(q.x, expected.x, tolerance);
    EXPECT_NEAR(q.y, expected.y, tolerance);
    EXPECT_NEAR(q.z, expected.z, tolerance);
    EXPECT_NEAR(q.w, expected.w, tolerance);
}

class AnimKeys : public testing::Test {
protected:
    LVec3 pivot{1.0f, 2.0f, 3.0f};
    L3D_ANIMINST_KEYS slot;
    dbtl::DBuffer<L3D_ANIMDATA_KEY*, 128> scratch;

    bool Build(const dbtl::rcptr<L3D_ANIMDATA_MOT>& track, std::uint32_t end, std::uint32_t loop)
    {
        slot.pivot = &pivot;
        return l3dAnimBuildKeys(slot, *track, end, loop, scratch);
    }

    std::vector<std::uint32_t> Durations() const
    {
        std::vector<std::uint32_t> durations;
        for (std::uint32_t i = 0; i < slot.keyCount; ++i)
            durations.push_back(slot.keys[i].duration);
        return durations;
    }

    L3D_ANIM_POSE Pose(std::uint32_t index, float t)
    {
        L3D_ANIM_POSE pose;
        l3dAnimEvaluateKey(&slot, index, pivot, t, pose);
        return pose;
    }
};

TEST_F(AnimKeys, DurationsExtraEntriesAndLoopIndex)
{
    struct Case {
        std::vector<KeySpec> keys;
        std::uint32_t end;
        std::uint32_t loop;
        std::vector<std::uint32_t> durations;
        std::uint32_t loopKey;
        float lastTarget; // x of the entry the last segment runs to
    };
    const Case cases[] = {
        // Keys after the loop frame: the last segment leads into the key
        // after the loop, shifted by one loop length.
        {{At(0, 0), At(10, 1), At(20, 2)}, 30, 0, {10, 10, 20}, 1, 1},
        // Nothing after the loop frame: the last key holds.
        {{At(0, 0), At(10, 1), At(20, 2)}, 30, 25, {10, 10, 70}, 2, 2},
        // Equal frames take the frames to the end, or 1 at the end.
        {{At(0, 0), At(0, 1)}, 30, 0, {30, 90}, 1, 1},
        {{At(0, 0), At(30, 1), At(30, 2)}, 30, 40, {30, 1, 60}, 2, 2},
        // A later key before an earlier one counts as no difference.
        {{At(0, 0), At(10, 1), At(5, 2)}, 30, 40, {10, 20, 85}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "end " << c.end << " loop " << c.loop);
        ASSERT_TRUE(Build(Track(c.keys), c.end, c.loop));
        EXPECT_EQ(Durations(), c.durations);
        EXPECT_EQ(slot.loopKey, c.loopKey);
        const L3D_ANIM_POSE last = Pose(slot.keyCount - 1, 1.0f);
        EXPECT_NEAR(last.translation.x, c.lastTarget, 1e-5f);
        EXPECT_NEAR(last.scale.x, 1 + c.lastTarget, 1e-5f);
    }
}

TEST_F(AnimKeys, ALateFirstKeyGetsARestKeyAtTheStart)
{
    ASSERT_TRUE(Build(Track({At(5, 3)}), 30, 0));
    ASSERT_EQ(slot.keyCount, 2u);
    EXPECT_EQ(slot.keys[0].duration, 5u);
    EXPECT_EQ(slot.loopKey, 1u);
    const L3D_ANIM_POSE rest = Pose(0, 0.0f);
    EXPECT_FLOAT_EQ(slot.keys[0].position[0], pivot.x);
    EXPECT_FLOAT_EQ(rest.translation.x, 0.0f);
    ExpectQuat(rest.rotation, kQuatIdentity);
    EXPECT_FLOAT_EQ(rest.scale.x, 1.0f);
    EXPECT_NEAR(Pose(0, 1.0f).translation.x, 3.0f, 1e-5f);
}

TEST_F(AnimKeys, ATrackWithoutKeysBuildsNothing)
{
    EXPECT_FALSE(Build(Track({}), 30, 0));
    EXPECT_EQ(slot.keyCount, 0u);
    EXPECT_FALSE(slot.keys);
    EXPECT_FLOAT_EQ(slot.pivotMat.m[3][1], -pivot.y);
}

TEST_F(AnimKeys, TheScratchGrowsInSteps)
{
    std::vector<KeySpec> many;
    for (std::uint32_t i = 0; i < 130; ++i)
        many.push_back(At(i, 0));
    ASSERT_TRUE(Build(Track(many), 200, 0));
    EXPECT_EQ(scratch.GetCapacity(), 256u);
    EXPECT_EQ(slot.keyCount, 130u);
}

TEST_F(AnimKeys, ASingleKeyEvaluatesToItselfAndItsLocalMatrix)
{
    const KeySpec key{0, 0, {4, 5, 6}, AboutZ(1.5707964f), {2, 3, 4}};
    ASSERT_TRUE(Build(Track({key}), 30, 0));
    ASSERT_EQ(slot.keyCount, 1u);
    const L3D_ANIM_POSE pose = Pose(0, 0.0f);
    EXPECT_FLOAT_EQ(pose.translation.x, 4.0f);
    EXPECT_FLOAT_EQ(pose.translation.z, 6.0f);
    ExpectQuat(pose.rotation, key.rotation);
    EXPECT_FLOAT_EQ(pose.scale.y, 3.0f);
    // The pivot goes to the origin, is scaled, turned a quarter about z and
    // placed at the key position plus the pivot.
    LVec3 moved;
    l3dVec3TransformCoord(moved, LVec3{pivot.x + 1, pivot.y, pivot.z}, pose.local);
    EXPECT_NEAR(moved.x, 4 + pivot.x, 1e-5f);
    EXPECT_NEAR(moved.y, 5 + pivot.y + 2, 1e-5f);
    EXPECT_NEAR(moved.z, 6 + pivot.z, 1e-5f);
}

TEST_F(AnimKeys, CubicKeysPassThroughTheirKeys)
{
    ASSERT_TRUE(Build(Track({At(0, 0, L3D_ANIMKEY_CUBIC), At(10, 1, L3D_ANIMKEY_CUBIC), At(30, 4)}), 40, 50));
    for (std::uint32_t k = 0; k < 2; ++k) {
        const float from = k == 0 ? 0.0f : 1.0f;
        const float to = k == 0 ? 1.0f : 4.0f;
        const L3D_ANIM_POSE start = Pose(k, 0.0f);
        const L3D_ANIM_POSE end = Pose(k, 1.0f);
        EXPECT_NEAR(start.translation.y, 2 * from, 1e-4f);
        EXPECT_NEAR(end.translation.y, 2 * to, 1e-4f);
        EXPECT_NEAR(end.scale.x, 1 + to, 1e-4f);
        ExpectQuat(start.rotation, AboutZ(from * 0.1f));
        ExpectQuat(end.rotation, AboutZ(to * 0.1f));
    }
    // The middle of the first segment leaves the straight line, as the next
    // segment is steeper.
    EXPECT_GT(std::fabs(Pose(0, 0.5f).translation.x - 0.5f), 1e-3f);
}

TEST_F(AnimKeys, EvaluationRefusesAMissingSlotOrKey)
{
    ASSERT_TRUE(Build(Track({At(0, 0), At(10, 1)}), 30, 0));
    L3D_ANIM_POSE pose;
    EXPECT_EQ(FatalOf([&] { l3dAnimEvaluateKey(&slot, 2, pivot, 0.0f, pose); }),
              "[L3DPartInstance::_calcInterpolatedKey] モーションキーが異常(2/2)");
    EXPECT_EQ(FatalOf([&] { l3dAnimEvaluateKey(nullptr, 0, pivot, 0.0f, pose); }),
              "[L3DPartInstance::_calcInterpolatedKey] モーションがない");
}

TEST(AnimQuat, HermiteTangents)
{
    float c[4];
    // No previous segment: the chord is the start tangent; no next segment:
    // the end tangent is 0.
    l3dHermiteCoef(0, 10, c, 100, 1, 3, 100, 0);
    EXPECT_FLOAT_EQ(c[2], 2.0f);
    EXPECT_FLOAT_EQ(c[0] + c[1] + c[2] + c[3], 3.0f);
    EXPECT_FLOAT_EQ(3 * c[0] + 2 * c[1] + c[2], 0.0f);
    // Chords weighted by the other segment's length.
    l3dHermiteCoef(10, 30, c, 0, 1, 2, 4, 10);
    EXPECT_FLOAT_EQ(c[2], (1 * 30 + 1 * 10) / 40.0f);
    EXPECT_FLOAT_EQ(3 * c[0] + 2 * c[1] + c[2], (2 * 30 + 1 * 10) / 40.0f);
}

TEST(AnimQuat, SlerpBranches)
{
    LQuat out;
    // Obtuse: the short arc through the negated end.
    const LQuat far{0.0f, 0.0f, -0.8660254f, -0.5f}; // dot -0.5 with identity
    l3dQuatSlerp(kQuatIdentity, far, out, 0.5f);
    ExpectQuat(out, AboutZ(3.14159265f / 3));
    // Near-equal: linear and normalised.
    const LQuat near{0.0f, 0.0f, std::sqrt(1 - 0.9995f * 0.9995f), 0.9995f};
    l3dQuatSlerp(kQuatIdentity, near, out, 0.5f);
    EXPECT_NEAR(out.x * out.x + out.y * out.y + out.z * out.z + out.w * out.w, 1.0f, 1e-6f);
    EXPECT_NEAR(out.z, near.z / 2, 1e-4f);
    // Near-opposite without inversion: linear towards the opposite sign.
    const LQuat opposite{0.0f, 0.0f, near.z, -0.9995f};
    l3dQuatSlerpNoInvert(kQuatIdentity, opposite, out, 0.9f);
    EXPECT_LT(out.w, 0.0f);
    // Exactly opposite, half way: no direction, the start stands.
    l3dQuatSlerpNoInvert(kQuatIdentity, LQuat{0, 0, 0, -1}, out, 0.5f);
    ExpectQuat(out, kQuatIdentity);
    // A dot a rounding past 1 is still an angle.
    const LQuat a = AboutZ(0.3f);
    const LQuat b{a.x, a.y, a.z * 1.0000001f, a.w * 1.0000001f};
    l3dQuatSlerpNoInvert(a, b, out, 0.5f);
    EXPECT_TRUE(std::isfinite(out.w));
}

TEST(AnimQuat, SquadEndsAndControls)
{
    const LQuat q0 = AboutZ(0.2f);
    const LQuat q1 = AboutZ(0.9f);
    LQuat a0;
    LQuat a1;
    l3dQuatSquadControl(q1, AboutZ(0.0f), a0, q0);
    l3dQuatSquadControl(AboutZ(1.2f), q0, a1, q1);
    LQuat out;
    l3dQuatSquad(q0, q1, out, a0, a1, 0.0f);
    ExpectQuat(out, q0);
    l3dQuatSquad(q0, q1, out, a0, a1, 1.0f);
    ExpectQuat(out, q1);
    // Rotations about one axis stay about that axis.
    l3dQuatSquad(q0, q1, out, a0, a1, 0.5f);
    EXPECT_NEAR(out.x, 0.0f, 1e-6f);
    EXPECT_NEAR(out.y, 0.0f, 1e-6f);
    // Evenly spaced neighbours make the control the centre itself.
    l3dQuatSquadControl(AboutZ(0.4f), AboutZ(0.0f), a0, q0);
    ExpectQuat(a0, q0);
    l3dQuatExp(LVec3{0, 0, 0}, out);
    ExpectQuat(out, kQuatIdentity);
}

} // namespace
