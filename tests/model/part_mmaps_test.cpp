// Morph map instances of a part: entries on the private copies, lookups,
// entries outside the copies and unknown maps refused.
#include "model/anim/l3d_part_mmaps.h"

#include "tests/model/model_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two vertex groups of 3 and 2 vertices; the morph map instances are expected to point into these
// vectors rather than into the part's data.
class PartMorphMaps : public testing::Test {
protected:
    L3DPartData part;
    std::vector<L3D_RENDERER_VERTEX> first = std::vector<L3D_RENDERER_VERTEX>(3);
    std::vector<L3D_RENDERER_VERTEX> second = std::vector<L3D_RENDERER_VERTEX>(2);
    // Declared after first and second, so those vectors are already built and their data()
    // pointers valid when this array is initialised; moving it above them would capture pointers
    // from unconstructed vectors.
    L3D_VERTEX_SPAN groups[2] = {{first.data(), 3}, {second.data(), 2}};

    // Map 1 moves corner 2 of group 0 and corner 1 of group 1; map 2 is empty.
    PartMorphMaps()
    {
        // Only map 0 gets entries; map 1 keeps its default entry count, which the test reads back
        // as 0.
        part.morphMapCount = 2;
        part.morphMaps.Alloc(2);
        part.morphMaps[0].entryCount = 2;
        part.morphMaps[0].entries.Alloc(2);
        // The leading fields are group then corner: this entry names group 0, corner 2, the last
        // of the three vertices in first.
        part.morphMaps[0].entries[0] = L3D_PARTDATA_MAPENTRY{0, 2, {1, 1, 1}, {0, 1, 0}};
        part.morphMaps[0].entries[1] = L3D_PARTDATA_MAPENTRY{1, 1, {2, 2, 2}, {0, 1, 0}};
    }
};

TEST_F(PartMorphMaps, EntriesPointAtTheCopies)
{
    const dbtl::rcptr<L3D_PARTINST_MMAP> maps = l3dCreateMorphMaps(part, groups, 2);
    EXPECT_EQ(maps[0].entryCount, 2u);
    EXPECT_EQ(maps[0].entries[0].vertex, &first[2]);
    EXPECT_EQ(maps[0].entries[1].vertex, &second[1]);
    EXPECT_EQ(maps[0].entries[1].target, &part.morphMaps[0].entries[1]);
    EXPECT_EQ(maps[1].entryCount, 0u);
    // CopyOffset by one map's size gives a handle on morphMaps[1] in the same block, so the lookup
    // must land on maps[1]; a freshly created map outside that block is refused.
    const dbtl::rcptr<L3D_PARTDATA_MAP> mapTwo = part.morphMaps.CopyOffset(sizeof(L3D_PARTDATA_MAP));
    EXPECT_EQ(l3dFindMorphMap(maps, 2, mapTwo).Get(), &maps[1]);
    EXPECT_TRUE(l3dFindMorphMap(maps, 2, mapTwo).SharesBlockWith(maps));
    dbtl::rcptr<L3D_PARTDATA_MAP> stranger;
    stranger.Create();
    EXPECT_EQ(FatalOf([&] { l3dFindMorphMap(maps, 2, stranger); }),
              "[L3DPartInstance::GetMMap] 指定されたモーフマップがない");
}

TEST_F(PartMorphMaps, EntriesOutsideTheCopiesAreRefused)
{
    // Group 1 has only corners 0 and 1, so corner 2 is out of range and the message names map,
    // entry, corner and group.
    part.morphMaps[0].entries[1].corner = 2;
    EXPECT_EQ(FatalOf([&] { l3dCreateMorphMaps(part, groups, 2); }),
              "[L3DPartInstance::_Create] morph map 1 entry 1 names vertex 2 of group 1, which the part does not "
              "have");
    // Group 2 is past the two spans; only that the call is fatal at all is checked.
    part.morphMaps[0].entries[1].matGroup = 2;
    EXPECT_NE(FatalOf([&] { l3dCreateMorphMaps(part, groups, 2); }), "none");
}

} // namespace
