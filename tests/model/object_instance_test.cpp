// Object instances: creation through the renderer, part-group levels,
// lookups, animations, the frame step, bounds and release.
#include "instance_test_support.h"

#include <gtest/gtest.h>

namespace {

using instance_test::InstanceTest;
using instance_test::Rig;
using tools::l3do::Model;

// Components are compared within 1e-5, since these values come out of matrix products rather than
// being stored as given.
void ExpectVec(const LVec3& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

TEST_F(InstanceTest, CreationBuildsEveryPartGroupAndSphereAndRunsTheFirstFrame)
{
    // The renderer lists every instance it creates, so creating one instance adds one entry.
    const auto instance = Make(Rig());
    EXPECT_EQ(Renderer().instances.GetCount(), 1u);
    ASSERT_EQ(instance->_GetPartCount(), 2u);
    L3DPartInstance& body = PartOf(*instance, 0);
    EXPECT_EQ(body.matrixCount, 4u) << "three bones and the part's own matrix";
    EXPECT_EQ(PartOf(*instance, 1).matrixCount, 1u);
    ASSERT_EQ(body.matGroupCount, 1u);
    EXPECT_EQ(body.matGroups[0].active, &body.matGroups[0].material);
    EXPECT_TRUE(body.matGroups[0].vertexBuffer) << "the fake device has hardware vertex shaders";
    EXPECT_TRUE(body.matGroups[0].indexBuffer);

    ASSERT_EQ(instance->partGroups.GetCount(), 1u);
    // Levels are filled top down: level 0 holds Body with no parent, and level 1 holds Head hung
    // from Body's arm.
    const auto& levels = instance->partGroups.GetHead()->levels;
    ASSERT_EQ(levels.size(), 2u);
    ASSERT_EQ(levels[0].size(), 1u);
    EXPECT_EQ(levels[0][0].part.Get(), &body);
    EXPECT_FALSE(levels[0][0].parentPart);
    ASSERT_EQ(levels[1].size(), 1u);
    EXPECT_EQ(levels[1][0].parentPart.Get(), &body);
    EXPECT_EQ(levels[1][0].parentBone.Get(), &body.bones[0].children[0]) << "bone 2 in pre-order is the arm";

    EXPECT_EQ(instance->fixedSphereCount, 1u) << "spheres on bones are not fixed to the object";
    EXPECT_EQ(body.bones[0].children[0].motion.sphereCount, 1u) << "the hand follows the arm";
    ExpectVec(instance->bounds[1].centre, 0, 1, 0);
    EXPECT_FLOAT_EQ(instance->bounds[1].radius, 1);
    EXPECT_FLOAT_EQ(instance->bounds[3].radius, 0.5f);
    EXPECT_FLOAT_EQ(instance->bounds[0].radius, 0);
    // No animation is set yet, so there is no current part group and no flag is raised.
    EXPECT_FALSE(instance->currentPartGroup);
    EXPECT_EQ(instance->flags, 0u);
}

TEST_F(InstanceTest, TheWorldMatrixMovesFixedSpheresAndBounds)
{
    const auto instance = Make(Rig());
    // Changing the placement alone moves nothing; the next frame step applies it, so the sphere
    // and bound at (0, 1, 0) reach (5, 1, 0).
    instance->placement.position = LVec3{5, 0, 0};
    instance->ForwardAnimFrame();
    ExpectVec(instance->fixedSpheres[0]->centre, 5, 1, 0);
    ExpectVec(instance->bounds[1].centre, 5, 1, 0);
    ExpectVec(instance->bounds[3].centre, 5, 0, 0);
}

TEST_F(InstanceTest, ModelsWithoutAnythingStillStep)
{
    // A model with only a name has no parts, and after a step every bound stays at the origin with
    // radius zero.
    Model empty;
    empty.name = "empty";
    const auto instance = Make(empty);
    instance->ForwardAnimFrame();
    EXPECT_EQ(instance->_GetPartCount(), 0u);
    for (const L3D_OBJINST_BOUND& bound : instance->bounds) {
        ExpectVec(bound.centre, 0, 0, 0);
        EXPECT_EQ(bound.radius, 0.0f);
    }
}

TEST_F(InstanceTest, AnimationsAreFoundByNameOnceEach)
{
    const auto instance = Make(Rig());
    // The lookup ignores case, and asking again by name or by the same data returns the same
    // instance instead of adding a second one.
    const auto walk = instance->CreateAnim("wALK");
    EXPECT_EQ(walk->data->name.Text(), std::string("Walk"));
    EXPECT_EQ(instance->CreateAnim("Walk"), walk);
    EXPECT_EQ(instance->CreateAnimFromData(walk->data), walk);
    EXPECT_EQ(instance->anims.GetCount(), 1u);
    EXPECT_EQ(FatalOf([&] { instance->CreateAnim("Walk2"); }),
              "[L3DObjectInstance::CreateAnim] 指定されたアニメーション\"Walk2\"が見つかりません");
    // A prefix of a name is refused, as the data's name lookups also refuse one.
    EXPECT_EQ(FatalOf([&] { instance->CreateAnim("Wal"); }),
              "[L3DObjectInstance::CreateAnim] 指定されたアニメーション\"Wal\"が見つかりません");
}

TEST_F(InstanceTest, SlotsAreMadeOnlyForWhatTheAnimationMoves)
{
    const auto instance = Make(Rig());
    const auto walk = instance->CreateAnim("Walk");
    // A slot is made only for a track that has keys; the arm's track is in the file but gives no
    // slot.
    EXPECT_EQ(walk->motionCount, 1u) << "only Body's own track has keys";
    EXPECT_FALSE(walk->motions[0].bone);
    EXPECT_EQ(walk->motions[0].keys.keyCount, 2u);
}

TEST_F(InstanceTest, KeysPlayAndHungPartsFollowTheirBone)
{
    const auto instance = Make(Rig());
    instance->SetAnim(instance->CreateAnim("Walk"), true);
    EXPECT_TRUE(instance->currentPartGroup);
    L3DPartInstance& body = PartOf(*instance, 0);
    L3DPartInstance& head = PartOf(*instance, 1);
    // Each step moves Body one unit along x, so frames 0 to 3 give x = 0, 1, 2, 3, and the step's
    // delta is (1, 0, 0).
    for (int frame = 0; frame < 4; ++frame) {
        instance->ForwardAnimFrame();
        ExpectVec(body.motion.placement.position, static_cast<float>(frame), 0, 0);
    }
    const LMat& arm = body.bones[0].children[0].motion.world;
    // Head's translation equals the arm bone's world translation because the part group hangs Head
    // from that bone.
    EXPECT_EQ(head.matrices[0].m[3][0], arm.m[3][0]);
    EXPECT_EQ(body.matrices[0].m[3][0], 3.0f);
    ExpectVec(body.motion.placement.delta, 1, 0, 0);

    // After a reset the next step plays frame 0 again, so the position and the delta both return
    // to zero.
    instance->ResetAnimFrame();
    instance->ForwardAnimFrame();
    ExpectVec(body.motion.placement.position, 0, 0, 0);
    ExpectVec(body.motion.placement.delta, 0, 0, 0);
}

TEST_F(InstanceTest, AnAnimationWithoutPartGroupPlacesPartsUnderTheObject)
{
    const auto instance = Make(Rig());
    // Still names no part group, so setting it clears the current part group and Head is placed
    // under the object.
    const auto still = instance->CreateAnim("Still");
    ASSERT_EQ(still->motionCount, 1u);
    ExpectVec(*still->motions[0].keys.pivot, 0, 0, 0);
    instance->SetAnim(still, true);
    EXPECT_FALSE(instance->currentPartGroup);
    instance->ForwardAnimFrame();
    EXPECT_EQ(PartOf(*instance, 1).matrices[0].m[3][0], 0.0f) << "Head no longer hangs from the arm";
}

TEST_F(InstanceTest, AnotherObjectsAnimationIsRefused)
{
    const auto first = Make(Rig());
    const auto second = Make(Rig());
    const auto walk = first->CreateAnim("Walk");
    // The test checks only that a fatal message is raised, not its wording.
    EXPECT_NE(FatalOf([&] { second->SetAnim(walk, true); }), "none");
}

TEST_F(InstanceTest, ACyclicPartGroupIsRefused)
{
    Model model = Rig();
    // Part 1 hangs from 2 and 2 from 1, a loop that building the levels must refuse rather than
    // follow forever.
    model.partGroups = {{"loop", {{1, 0, 0, {}, {}}, {2, 1, 0, {}, {}}, {1, 2, 0, {}, {}}}}};
    model.anims.clear();
    EXPECT_NE(FatalOf([&] { Make(model); }).find("nests too deep"), std::string::npos);
}

TEST_F(InstanceTest, ARendererReleasedFirstLeavesAnEmptyInstance)
{
    const auto instance = Make(Rig());
    const auto walk = instance->CreateAnim("Walk");
    instance->SetAnim(walk, true);
    // Resetting the renderer first strips the instance of its renderer, data, parts and collision
    // groups, and `_Release` must still be callable afterwards.
    headless.reset();
    EXPECT_EQ(instance->renderer, nullptr);
    EXPECT_FALSE(instance->data);
    EXPECT_EQ(instance->_GetPartCount(), 0u);
    EXPECT_EQ(instance->collGroups.GetCount(), 0u);
    instance->_Release();
}

TEST_F(InstanceTest, ReleasingAnInstanceTakesItOffTheRenderersList)
{
    auto instance = Make(Rig());
    // Dropping the last reference removes the instance from the renderer's list.
    instance.Release();
    EXPECT_EQ(Renderer().instances.GetCount(), 0u);
}

TEST_F(InstanceTest, TheRendererDrawsTheParts)
{
    const auto instance = Make(Rig());
    const float light[4] = {1, 1, 1, 1};
    // After a draw, filling group 0 reports the part's 3 vertices and points at the instance's own
    // copy of the material.
    Renderer().DrawObjectInstance(light, light, *instance);
    L3D_RENDERER_MATGROUP group;
    PartOf(*instance, 0)._FillMatGroup(0, group);
    EXPECT_EQ(group.vertexCount, 3u);
    EXPECT_EQ(group.material, &PartOf(*instance, 0).matGroups[0].material);
}

} // namespace
