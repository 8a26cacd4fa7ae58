// Collision groups: the type rule and the instance records.
#include "model_test_support.h"

#include "model/instance/l3d_collgroup_instance.h"
#include "tools/l3do/l3do_writer.h"

#include <gtest/gtest.h>

namespace {

using tools::l3do::Model;
using tools::l3do::WriteModel;

// Each case writes a model holding one collision group with the stored type and flags, loads it
// back, and compares what the loaded group holds.
TEST(L3DCollGroup, TypeAndFlagsFromTheFile)
{
    // Across the cases, bit 16 of the loaded flags is the inverse of the stored bit 16 and the
    // other bits pass unchanged; of these stored types only 6 changes, becoming 0.
    struct {
        std::uint32_t storedType;
        std::uint32_t storedFlags;
        std::uint32_t type;
        std::uint32_t flags;
    } const cases[] = {
        {6, 0x10001, 0, 0x00001}, // type 6 reads as 0: enabled, in model space
        {4, 0, 4, 0x10000},       // on bones, disabled at start
        {2, 0x10000, 2, 0},       // the file's bit 16 is never taken
        {5, 0x20003, 5, 0x30003}, // other bits as read
    };
    for (const auto& c : cases) {
        Model model;
        model.collGroups = {{"g", "", c.storedType, c.storedFlags, {}}};
        const auto data = LoadModel(WriteModel(model, 13));
        const auto group = Nth(data->collGroups, 0);
        EXPECT_EQ(group->type, c.type) << c.storedType;
        EXPECT_EQ(group->flags, c.flags) << c.storedType;
    }
}

TEST(L3DCollGroup, InstanceRecordsCopyTheSpheres)
{
    const auto data = LoadModel(WriteModel(FullModel(), 13));
    L3DCollGroupInstance attack;
    // The object instance handed over is an empty pointer; the group data comes from the loaded
    // model.
    attack.Create(dbtl::rcptr<L3DObjectInstance>(), Nth(data->collGroups, 1));
    EXPECT_EQ(attack.flags, 0u);
    ASSERT_EQ(attack.sphereCount, 2u);
    // Each instance record points at the loaded sphere it came from and also carries that sphere's
    // centre and radius.
    EXPECT_EQ(attack.spheres[0].sphere, Nth(Nth(data->collGroups, 1)->spheres, 0));
    EXPECT_EQ(attack.spheres[0].centre.x, 0.5f);
    EXPECT_EQ(attack.spheres[0].radius, 0.25f);
    EXPECT_EQ(attack.spheres[1].radius, 2.0f);

    L3DCollGroupInstance body;
    body.Create(dbtl::rcptr<L3DObjectInstance>(), Nth(data->collGroups, 0));
    EXPECT_EQ(body.flags, L3D_COLLINST_ENABLED);

    // A group with no spheres still yields an enabled instance, with a sphere count of 0 and no
    // sphere array.
    Model empty;
    empty.collGroups = {{"none", "", 3, 0x10001, {}}};
    const auto emptyData = LoadModel(WriteModel(empty, 13));
    L3DCollGroupInstance none;
    none.Create(dbtl::rcptr<L3DObjectInstance>(), Nth(emptyData->collGroups, 0));
    EXPECT_EQ(none.flags, L3D_COLLINST_ENABLED);
    EXPECT_EQ(none.sphereCount, 0u);
    EXPECT_FALSE(none.spheres);
}

} // namespace
