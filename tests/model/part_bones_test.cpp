// Bone records of a part instance: matrix indices from the bone table, the
// states' matrix entries and pivots, a bone the table lacks refused.
#include "model/anim/l3d_part_bones.h"

#include "tests/model/model_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Bone 1 (pivot y 1) with child 2 (pivot y 2), then bone 3 (pivot y 3).
class PartBones : public testing::Test {
protected:
    L3DPartData part;

    PartBones()
    {
        part.boneCount = 2;
        part.bones.Alloc(2);
        part.bones[0].pivot = LVec3{0, 1, 0};
        part.bones[0].childCount = 1;
        part.bones[0].children.Alloc(1);
        part.bones[0].children[0].pivot = LVec3{0, 2, 0};
        part.bones[1].pivot = LVec3{0, 3, 0};
        part._BuildBoneTable();
    }
};

TEST_F(PartBones, RecordsStatesAndMatrices)
{
    ASSERT_EQ(part.boneTableCount, 3u);
    const dbtl::rcptr<L3D_PARTINST_BONE> bones = l3dCreateBoneRecords(part, part.bones, part.boneCount);
    EXPECT_EQ(bones[0].matrixIndex, 1u);
    EXPECT_EQ(bones[0].children[0].matrixIndex, 2u);
    EXPECT_EQ(bones[1].matrixIndex, 3u);
    EXPECT_EQ(bones[0].children[0].bone.Get(), &part.bones[0].children[0]);
    EXPECT_TRUE(bones[0].bone.SharesBlockWith(part.bones));

    // Matrices for the part and each bone; every state lands on its own.
    std::vector<LMat> matrices(part.boneTableCount + 1);
    L3D_PARTINST_MOTION own;
    l3dInitMotion(own, matrices.data(), 0, LVec3{0, 0, 0}, bones.Get(), part.boneCount);
    EXPECT_EQ(own.flags, L3D_MOTION_RESTART | L3D_MOTION_REST_PENDING);
    EXPECT_EQ(bones[0].children[0].motion.matrix, &matrices[2]);
    EXPECT_FLOAT_EQ(bones[1].motion.pivot.y, 3.0f);
    l3dMotionSetRestPose(own, bones.Get(), part.boneCount);
    const LMat parent{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {7, 0, 0, 1}}};
    L3D_PLACEMENT placement{};
    placement.rotation = LQuat{0, 0, 0, 1};
    l3dMotionForward(own, 1, parent, placement, bones.Get(), part.boneCount, true);
    for (const LMat& m : matrices)
        EXPECT_FLOAT_EQ(m.m[3][0], 7.0f);
    EXPECT_FLOAT_EQ(bones[0].children[0].motion.placement.position.y, 2.0f);
}

TEST_F(PartBones, ABoneMissingFromTheTableIsFatal)
{
    part.boneTableCount = 2;
    EXPECT_EQ(FatalOf([&] { l3dCreateBoneRecords(part, part.bones, part.boneCount); }),
              "[L3DPartInstance::_CreateBone] ボーンに対応する行列番号が見つからない");
}

} // namespace
