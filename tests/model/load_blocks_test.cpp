// The plain arrays of a model file (indices, corners, positions, normals,
// runtime vertices and index data) share blocks per load instead of taking
// an allocation each, and stay valid for as long as anyone holds them.
#include "model_test_support.h"

#include "base/dbtl/drefcount.h"
#include "tools/l3do/l3do_compile.h"
#include "tools/l3do/l3do_writer.h"

#include <gtest/gtest.h>

namespace {

using namespace tools::l3do;

// One part of `groups` material groups of one triangle each, with its
// runtime groups stored; group g's positions are (i, g, 0) for i below
// `positions`.
std::string PartFile(std::uint32_t groups, std::uint32_t positions = 3)
{
    Model model;
    Part part;
    part.name = "part";
    part.colors = {0xFFFFFFFF};
    part.texcoords = {{0, 0}};
    MatGroup group;
    group.primitiveCount = 1;
    group.indices = {0, 1, 2};
    group.corners = {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}};
    group.normals = {{0, 0, 1}};
    for (std::uint32_t g = 0; g < groups; ++g) {
        group.positions.clear();
        for (std::uint32_t i = 0; i < positions; ++i)
            group.positions.push_back({static_cast<float>(i), static_cast<float>(g), 0});
        part.matGroups.push_back(group);
    }
    model.parts = {part};
    CompileRuntimeGroups(model);
    return WriteModel(model, kLatestVersion);
}

// Every counted allocation goes through the count-block pool, so what a load
// leaves in use is what it allocated for the model.
std::size_t CountedAllocationsOfLoad(std::uint32_t groups)
{
    const std::string file = PartFile(groups);
    const std::size_t before = dbtl::CountBlockPool().Used();
    const dbtl::rcptr<L3DObjectData> data = LoadModel(file);
    EXPECT_EQ(Nth(data->parts, 0)->runtimeGroupCount, groups);
    return dbtl::CountBlockPool().Used() - before;
}

// Each material group brings seven arrays; a file with eight costs its load
// no more than a file with one, so the bound is the one-group load's count.
TEST(ModelLoadBlocks, MoreArraysCostALoadNoMoreAllocations)
{
    EXPECT_LE(CountedAllocationsOfLoad(8), CountedAllocationsOfLoad(1));
}

// Arrays of 24000 bytes each outgrow a first block, so the three groups'
// positions spread over several blocks; each array keeps its own alive.
TEST(ModelLoadBlocks, ArraysOutliveTheModelTheyCameFrom)
{
    dbtl::rcptr<LVec3> first;
    dbtl::rcptr<LVec3> last;
    {
        const dbtl::rcptr<L3DObjectData> data = LoadModel(PartFile(3, 2000));
        first = Nth(data->parts, 0)->matGroups[0].positions;
        last = Nth(data->parts, 0)->matGroups[2].positions;
    }
    EXPECT_EQ(first[1999].x, 1999.0f);
    EXPECT_EQ(first[1999].y, 0.0f);
    EXPECT_EQ(last[0].y, 2.0f);
    EXPECT_EQ(last[1999].x, 1999.0f);
}

} // namespace
