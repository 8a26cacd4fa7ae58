// Sphere sets: the intersection test and building a set from a model's
// collision-group instances.
#include "battle_test_support.h"

#include "battle/units/ab_sphere_set.h"

#include <gtest/gtest.h>

namespace {

using battletest::Group;
using battletest::LoadModel;

// Fills the bounds and spheres directly, without build.
ab::SphereSet Set(ab::Vec3i centre, int32_t radius, std::vector<ab::Sphere> spheres)
{
    ab::SphereSet set;
    set.centre = centre;
    set.radius = radius;
    set.spheres = std::move(spheres);
    return set;
}

TEST(AbSphereSet, IntersectionIsInclusiveAndNeedsSpheresOnBothSides)
{
    // Bounds of radius 2048 at the origin around two spheres of radius 512 at x = ±1024.
    const ab::SphereSet a = Set({0, 0, 0}, 2048, {{-1024, 0, 0, 512}, {1024, 0, 0, 512}});
    struct {
        const char* what;
        ab::SphereSet b;
        bool hit;
    } const cases[] = {
        {"spheres touch exactly", Set({2048, 0, 0}, 1024, {{2048, 0, 0, 512}}), true},
        {"one unit apart", Set({2049, 0, 0}, 1024, {{2049, 0, 0, 511}}), false},
        {"bounds touch, no spheres", Set({3072, 0, 0}, 1024, {}), false},
        {"bounds apart", Set({0, 0, 4000}, 1024, {{0, 0, 0, 4096}}), false},
        {"second sphere of each", Set({0, 1500, 0}, 2048, {{0, 9000, 0, 1}, {1024, 1500, 0, 1000}}), true},
        {"3D distance", Set({1024, 600, 800}, 1024, {{1024, 600, 800, 500}}), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(a.intersects(c.b), c.hit) << c.what;
        // The test must be symmetric.
        EXPECT_EQ(c.b.intersects(a), c.hit) << c.what;
    }
    const ab::SphereSet empty;
    EXPECT_FALSE(empty.intersects(empty));
}

class AbSphereSetBuild : public ::testing::Test {
protected:
    // Four groups: two body spheres, one of type 4, one disabled, one body sphere; one instance
    // per data group, in the model's order.
    void SetUp() override
    {
        tools::l3do::Model model;
        model.collGroups = {
            Group(3, {{0, 1, 0, 0.5f}, {0, 2, 0, 0.25f}}),
            Group(4, {{1, 1, 1, 1}}),
            Group(3, {{5, 5, 5, 5}}, 0), // starts disabled
            Group(3, {{0, 0.5f, 0.5f, 0.125f}}),
        };
        data = LoadModel(model);
        for (auto at = data->collGroups.GetHeadPosition(); at != data->collGroups.GetEndPosition();
             at = data->collGroups.GetNextPosition(at)) {
            dbtl::rcptr<L3DCollGroupInstance> group;
            group.Create();
            // An empty object instance.
            group->Create(dbtl::rcptr<L3DObjectInstance>(), data->collGroups.GetAt(at));
            groups.AddTail(group);
        }
    }

    dbtl::rcptr<L3DObjectData> data;
    dbtl::DList<L3DCollGroupInstance> groups;
};

TEST_F(AbSphereSetBuild, EnabledGroupsOfTheKindInListOrder)
{
    ab::SphereSet body;
    // The second argument, in world units, gives the centre (0.25 x 1024 = 256) and the third the
    // bounds radius (1.75 x 1024 = 1792); sphere coordinates are only scaled by 1024.
    body.build(groups, {0.25f, 1.5f, -0.5f}, 1.75f, ab::COLLISION_BODY, {9, 9, 9});
    // Only the enabled type-3 groups count: two spheres from the first, one from the fourth.
    ASSERT_EQ(body.spheres.size(), 3u);
    EXPECT_EQ(body.spheres[0].y, 1024);
    EXPECT_EQ(body.spheres[0].radius, 512);
    EXPECT_EQ(body.spheres[1].y, 2048);
    EXPECT_EQ(body.spheres[2].z, 512);
    EXPECT_EQ(body.spheres[2].radius, 128);
    EXPECT_EQ(body.centre, (ab::Vec3i{256, 1536, -512}));
    EXPECT_EQ(body.radius, 1792);

    // Events switch groups: an enabled group joins at its place in the list.
    auto third = groups.GetNextPosition(groups.GetNextPosition(groups.GetHeadPosition()));
    groups.GetAt(third)->flags |= L3D_COLLINST_ENABLED;
    groups.GetHead()->flags &= ~L3D_COLLINST_ENABLED;
    body.build(groups, {}, 1.0f, ab::COLLISION_BODY, {});
    ASSERT_EQ(body.spheres.size(), 2u);
    // Once the third group is on and the first off, the spheres come from the third (5 x 1024) and
    // then the fourth, in list order.
    EXPECT_EQ(body.spheres[0].radius, 5120);
    EXPECT_EQ(body.spheres[1].radius, 128);

    ab::SphereSet attack;
    // The attack kind takes the model's type-4 group only.
    attack.build(groups, {1, 1, 1}, 1.0f, ab::COLLISION_ATTACK, {});
    ASSERT_EQ(attack.spheres.size(), 1u);
    EXPECT_EQ(attack.spheres[0].x, 1024);
}

TEST_F(AbSphereSetBuild, NoSphereOfTheKindLeavesAnEmptySetAtThePosition)
{
    ab::SphereSet set = Set({1, 1, 1}, 77, {{1, 1, 1, 1}});
    // Kind 5 matches no group: the old spheres go, the radius is 0 and the centre is the last
    // argument, taken as it is.
    set.build(groups, {7, 7, 7}, 7.0f, 5, {10, -20, 30});
    EXPECT_EQ(set.centre, (ab::Vec3i{10, -20, 30}));
    EXPECT_EQ(set.radius, 0);
    EXPECT_TRUE(set.spheres.empty());
    set = Set({1, 1, 1}, 77, {{1, 1, 1, 1}});
    // clear empties the spheres and zeroes the radius.
    set.clear();
    EXPECT_EQ(set.radius, 0);
    EXPECT_TRUE(set.spheres.empty());
}

} // namespace
