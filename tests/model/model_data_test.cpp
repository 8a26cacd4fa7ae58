// Lookups of the model data and how its arrays live.
#include "model_test_support.h"

#include "tools/l3do/l3do_writer.h"

#include <gtest/gtest.h>

namespace {

// Members are initialised in declaration order, so `data` is loaded before `body` takes its first
// part, "Body". Each test gets a fresh load of the version 13 file.
class ModelData : public testing::Test {
protected:
    dbtl::rcptr<L3DObjectData> data = LoadModel(WriteModel(FullModel(), 13));
    dbtl::rcptr<L3DPartData> body = Nth(data->parts, 0);
};

TEST_F(ModelData, NumberedLookups)
{
    // Numbers start at 1: 0 gives an empty pointer rather than a fatal error, 2 is Head, and 3 is
    // past the two parts.
    EXPECT_FALSE(data->GetPartDataFromNumber(0));
    EXPECT_EQ(data->GetPartDataFromNumber(2), Nth(data->parts, 1));
    EXPECT_EQ(FatalOf([&] { data->GetPartDataFromNumber(3); }),
              "[L3DObjectData::GetPartDataFromNumber] 指定された番号のパーツは存在しない");
    // The model has a single part group, so 2 is already out of range.
    EXPECT_FALSE(data->GetPartGroupDataFromNumber(0));
    EXPECT_EQ(FatalOf([&] { data->GetPartGroupDataFromNumber(2); }),
              "[L3DObjectData::GetPartGroupDataFromNumber] 指定された番号のパーツグループは存在しない");

    // Two top-level bones, the first with one child: pre-order numbers.
    EXPECT_FALSE(data->GetPartBoneDataFromNumber(body, 0));
    // Without a part the lookup yields nothing, even for a number that exists in Body.
    EXPECT_FALSE(data->GetPartBoneDataFromNumber(dbtl::rcptr<L3DPartData>(), 2));
    EXPECT_STREQ(data->GetPartBoneDataFromNumber(body, 1)->name, "root");
    EXPECT_STREQ(data->GetPartBoneDataFromNumber(body, 2)->name, "arm");
    EXPECT_STREQ(data->GetPartBoneDataFromNumber(body, 3)->name, "tail");
    // Three bones exist, so 4 is the first number that is fatal.
    EXPECT_EQ(FatalOf([&] { data->GetPartBoneDataFromNumber(body, 4); }),
              "[L3DObjectData::GetPartBoneDataFromNumber] 指定された番号のボーンは存在しない");
    // A bone shares the count block of its level's array.
    EXPECT_TRUE(data->GetPartBoneDataFromNumber(body, 1).SharesBlockWith(body->bones));

    // Morph maps also count from 1; Body has just "smile".
    EXPECT_FALSE(body->GetMmapDataFromNumber(0));
    EXPECT_STREQ(body->GetMmapDataFromNumber(1)->name, "smile");
    EXPECT_EQ(FatalOf([&] { body->GetMmapDataFromNumber(2); }),
              "[L3DPartData::GetMmapDataFromNumber] 指定された番号のモーフマップが見つからない");
}

TEST_F(ModelData, NameLookupsIgnoreCaseButNotLength)
{
    EXPECT_EQ(data->GetPartDataFromName("BODY"), body);
    // A prefix and a longer name both fail, so a match needs equal length as well as equal letters
    // apart from case.
    EXPECT_FALSE(data->GetPartDataFromName("Bod"));
    EXPECT_FALSE(data->GetPartDataFromName("Bodyy"));
    EXPECT_STREQ(body->GetBoneDataFromName("ARM")->name, "arm");
    EXPECT_FALSE(body->GetBoneDataFromName("ar"));
    EXPECT_FALSE(body->GetBoneDataFromName(""));
    EXPECT_STREQ(body->GetWeightMapFromName("warm")->name, "wArm");
    // The bone "arm" names its map "WARM"; "tail" names none.
    EXPECT_STREQ(body->GetBoneWeightMap(*body->GetBoneDataFromName("arm"))->name, "wArm");
    EXPECT_FALSE(body->GetBoneWeightMap(*body->GetBoneDataFromName("tail")));
}

TEST_F(ModelData, ListLookupsAreFatalWhenNothingMatches)
{
    // Only a pointer to an element of the list is accepted; a null pointer finds nothing and is
    // fatal.
    EXPECT_EQ(data->GetValidPartData(body.Get()), body);
    EXPECT_EQ(FatalOf([&] { data->GetValidPartData(nullptr); }),
              "[L3DObjectData::GetValidPartData] 有効なパーツが見つかりませんでした");
    const auto walk = Nth(data->anims, 0);
    EXPECT_EQ(data->GetValidAnimData(walk.Get()), walk);
    EXPECT_EQ(FatalOf([&] { data->GetValidAnimData(nullptr); }),
              "[L3DObjectData::GetValidAnimData] 有効なアニメが見つかりませんでした");

    const auto group = Nth(data->partGroups, 0);
    // Head's entry in the part group names Body as its parent part.
    EXPECT_EQ(group->GetInfo(Nth(data->parts, 1))->GetParentPart(), body);
    EXPECT_EQ(FatalOf([&] { group->GetInfo(dbtl::rcptr<L3DPartData>()); }),
              "[L3DPartGroupData::GetInfo] 指定されたパーツは存在しない");

    const auto arm = data->GetPartBoneDataFromNumber(body, 2);
    // Body with its arm bone selects the track bound to bone 2; an empty bone selects Body's own
    // track. Head has no track, so asking for it is fatal.
    EXPECT_EQ(walk->GetMotion(body, arm), Nth(walk->tracks, 1));
    EXPECT_EQ(walk->GetMotion(body, dbtl::rcptr<L3D_PARTDATA_BONE>()), Nth(walk->tracks, 0));
    EXPECT_EQ(FatalOf([&] { walk->GetMotion(Nth(data->parts, 1), dbtl::rcptr<L3D_PARTDATA_BONE>()); }),
              "[L3DAnimData::GetMotion] 指定されたモーションは無い");
}

TEST_F(ModelData, AnElementKeepsItsWholeArrayAlive)
{
    // Both pointers are taken before the fixture's references are dropped, so they alone hold
    // their arrays.
    dbtl::rcptr<L3DPartData> head = Nth(data->parts, 1);
    // The second key of Walk's first track, at frame 30; the key before it is at frame 0.
    dbtl::rcptr<L3D_ANIMDATA_KEY> key = Nth(Nth(Nth(data->anims, 0)->tracks, 0)->keys, 1);
    data.Release();
    body.Release();
    // The part array and the key array outlive the model.
    EXPECT_STREQ(head->name.Text(), "Head");
    // Stepping back one element reads the neighbour in the same array, which is valid only because
    // the whole array is still alive.
    EXPECT_STREQ((head.Get() - 1)->name.Text(), "Body");
    EXPECT_EQ(key->frame, 30u);
    EXPECT_EQ((key.Get() - 1)->frame, 0u);
}

} // namespace
