// The motion step of a part and its bone tree: keys, world matrices,
// placements, hidden flags, spheres and morphs.
#include "model/anim/l3d_part_motion.h"

#include "anim_test_support.h"

#include <gtest/gtest.h>

namespace {

// Translation sits in the fourth row, which is why the tests read m[3][0] for a world x.
LMat Translation(float x, float y, float z)
{
    return LMat{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, y, z, 1}}};
}

// A part (no slot) with bone A (keys moving x from 0 to 10 in 10 frames, hidden
// flag on its keys) and A's child B (pivot (1, 0, 0), no slot), under an
// object placed at x = 5.
class PartMotion : public testing::Test {
protected:
    // Slot 0 receives the part's world matrix, slot 1 bone A's and slot 2 bone B's, matching the
    // pointers set in the constructor.
    LMat matrices[3]{};
    L3D_PARTINST_MOTION own;
    dbtl::rcptr<L3D_PARTINST_BONE> bones;
    L3D_ANIMINST_MOT slot;
    LVec3 slotPivot{0.0f, 0.0f, 0.0f};
    dbtl::DBuffer<L3D_ANIMDATA_KEY*, 128> scratch;
    LMat parent = Translation(5, 0, 0);
    L3D_PLACEMENT parentPlacement{};

    PartMotion()
    {
        bones.Alloc(1);
        bones[0].childCount = 1;
        bones[0].children.Alloc(1);
        L3D_PARTINST_BONE& b = bones[0].children[0];
        b.motion.pivot = LVec3{1.0f, 0.0f, 0.0f};
        own.matrix = &matrices[0];
        bones[0].motion.matrix = &matrices[1];
        b.motion.matrix = &matrices[2];
        parentPlacement.rotation = kQuatIdentity;
        Bind(Track({{0, L3D_ANIMKEY_HIDDEN, {0, 0, 0}, kQuatIdentity, {1, 1, 1}},
                    {10, L3D_ANIMKEY_HIDDEN, {10, 0, 0}, kQuatIdentity, {1, 1, 1}}}));
    }

    // Builds the slot's keys from the track, marks the rest pose pending and clears the tree
    // before bone A is bound, so the clear cannot drop the new binding, and only then sets the
    // rest pose.
    void Bind(const dbtl::rcptr<L3D_ANIMDATA_MOT>& track)
    {
        slot.keys.pivot = &slotPivot;
        l3dAnimBuildKeys(slot.keys, *track, 100, 200, scratch);
        own.flags |= L3D_MOTION_REST_PENDING;
        l3dMotionClearTree(bones.Get(), 1);
        bones[0].motion.motion = &slot;
        l3dMotionSetRestPose(own, bones.Get(), 1);
    }

    // The bool it returns is what the morph test checks to see whether motion is still going on.
    bool Step() { return l3dMotionForward(own, 1, parent, parentPlacement, bones.Get(), 1, true); }
    L3D_PARTINST_MOTION& A() { return bones[0].motion; }
    L3D_PARTINST_MOTION& B() { return bones[0].children[0].motion; }
};

TEST_F(PartMotion, ParentsPlaceTheirChildrenEveryStep)
{
    // After three steps A shows frame 2 of its 0-to-10 move, x 2, so its world x is 5 + 2 = 7.
    for (int step = 0; step < 3; ++step)
        Step();
    // A shows key 0 at t = 0.2 under the object; B and its pivot follow A.
    EXPECT_FLOAT_EQ(matrices[0].m[3][0], 5.0f);
    EXPECT_FLOAT_EQ(matrices[1].m[3][0], 7.0f);
    // B has no slot, so its matrix equals A's, while its placement adds the pivot: 7 + 1 = 8.
    EXPECT_FLOAT_EQ(matrices[2].m[3][0], 7.0f);
    EXPECT_FLOAT_EQ(B().placement.position.x, 8.0f);
    EXPECT_FLOAT_EQ(B().placement.delta.x, 1.0f);
    // The part itself has no slot, so its local pose stays the identity.
    EXPECT_FLOAT_EQ(own.pose.local.m[0][0], 1.0f);
}

TEST_F(PartMotion, TheFirstStepAfterARewindHasNoHistory)
{
    Step();
    Step();
    // Both resets are needed: the part's state and the bone tree each keep their own history.
    l3dMotionReset(own);
    l3dMotionResetTree(bones.Get(), 1);
    Step();
    // On the first step after the rewind A is at frame 0, world x 5, and its previous position and
    // rotation equal the current ones.
    EXPECT_FLOAT_EQ(A().placement.delta.x, 0.0f);
    EXPECT_FLOAT_EQ(A().placement.previousPosition.x, 5.0f);
    EXPECT_FLOAT_EQ(A().placement.previousRotation.w, A().placement.rotation.w);
    Step();
    EXPECT_FLOAT_EQ(A().placement.delta.x, 1.0f);
}

TEST_F(PartMotion, OnlyThePartsOwnStateKeepsTheHiddenFlag)
{
    Step();
    // A's keys all carry the hidden flag, yet a bone's key flags drop it.
    EXPECT_EQ(A().keyFlags & L3D_ANIMKEY_HIDDEN, 0u);
    own.motion = &slot;
    own.flags |= L3D_MOTION_REST_PENDING;
    // The slot now drives the part's own state, and no tree is passed, so only that state gets its
    // rest pose.
    l3dMotionSetRestPose(own, nullptr, 0);
    Step();
    EXPECT_EQ(own.keyFlags & L3D_ANIMKEY_HIDDEN, L3D_ANIMKEY_HIDDEN);
}

TEST_F(PartMotion, ASingleKeyIsShownFromTheRestPoseOn)
{
    // One key at x 3 with scale 2; Bind's rest pose already evaluates it.
    Bind(Track({{0, 0, {3, 0, 0}, kQuatIdentity, {2, 2, 2}}}));
    EXPECT_FLOAT_EQ(A().pose.translation.x, 3.0f);
    EXPECT_FLOAT_EQ(A().pose.local.m[3][0], 3.0f);
    A().pose.local.m[3][0] = 9.0f; // the step must not evaluate again
    Step();
    // 14 is the object's 5 plus the planted 9, showing the step reused the local matrix; scale 2
    // shows up in m[0][0].
    EXPECT_FLOAT_EQ(matrices[1].m[3][0], 14.0f);
    EXPECT_FLOAT_EQ(matrices[1].m[0][0], 2.0f);
}

TEST_F(PartMotion, SpheresFollowTheirState)
{
    // After two steps A is at frame 1, x 1, so B's world x is 5 + 1 = 6 and the sphere centre (0,
    // 1, 0) moves to x 6 with y unchanged.
    dbtl::rcptr<L3D_COLLDATA_SPHERE> data;
    data.Create();
    data->centre = LVec3{0.0f, 1.0f, 0.0f};
    L3D_COLLINST_SPHERE sphere;
    sphere.sphere = data;
    B().sphereCount = 1;
    B().spheres.Alloc(1);
    B().spheres[0] = &sphere;
    Step();
    Step();
    EXPECT_FLOAT_EQ(sphere.centre.x, 6.0f);
    EXPECT_FLOAT_EQ(sphere.centre.y, 1.0f);
}

TEST_F(PartMotion, MorphsPlayOnASlotWithoutKeys)
{
    L3D_RENDERER_VERTEX vertex{};
    dbtl::rcptr<L3D_PARTDATA_MAP> map;
    map.Create();
    map->entryCount = 1;
    map->entries.Alloc(1);
    // The map moves group 0, corner 0 towards (4, 0, 0), and the instance entry points at the
    // local vertex.
    map->entries[0] = L3D_PARTDATA_MAPENTRY{0, 0, {4, 0, 0}, {0, 0, 1}};
    dbtl::rcptr<L3D_PARTINST_MMAP> instance;
    instance.Create();
    instance->map = map;
    instance->entryCount = 1;
    instance->entries.Alloc(1);
    instance->entries[0] = L3D_PARTINST_MMAPENTRY{&map->entries[0], &vertex, {}, {}};
    dbtl::rcptr<L3D_ANIMDATA_MORPHGROUP> group;
    group.Create();
    dbtl::rcptr<L3D_ANIMDATA_MORPH> morph;
    morph.Create();
    morph->frame = 2;
    morph->map = map;
    group->morphs.AddTail(morph);

    L3D_ANIMINST_MOT morphSlot;
    morphSlot.morphGroupCount = 1;
    morphSlot.morphGroups.Alloc(1);
    // The callback hands back the one instance for any map, so the morph at frame 2 resolves to
    // it.
    ASSERT_TRUE(l3dAnimBuildMorphGroup(morphSlot.morphGroups[0], group, 10, 20,
                                       [&](const dbtl::rcptr<L3D_PARTDATA_MAP>&) { return instance; }));
    own.motion = &morphSlot;
    // The 7 must survive SetRestPose: with no keys on the slot the cursor is left as it was.
    own.cursor.remaining = 7;
    own.flags |= L3D_MOTION_REST_PENDING;
    l3dMotionSetRestPose(own, nullptr, 0);
    EXPECT_EQ(own.cursor.remaining, 7u);
    // Reached in frames + 1 = 2 steps after the rest shape became current.
    for (int step = 0; step < 3; ++step)
        EXPECT_TRUE(Step()) << step;
    EXPECT_FLOAT_EQ(vertex.position.x, 4.0f);
    // Once the morph has finished the step returns false, and the part's matrix still carries only
    // the object's x 5.
    EXPECT_FALSE(Step());
    EXPECT_FLOAT_EQ(matrices[0].m[3][0], 5.0f);
}

} // namespace
