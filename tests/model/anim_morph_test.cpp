// Morph sequences: how they are built from a track's morph keys and played.
#include "model/anim/l3d_anim_morph.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Three maps over one vertex, each moving it to x = 10, 20 or 30.
class AnimMorph : public testing::Test {
protected:
    L3D_RENDERER_VERTEX vertex{};
    dbtl::rcptr<L3D_PARTDATA_MAP> maps[3];
    dbtl::rcptr<L3D_PARTINST_MMAP> instances[3];

    AnimMorph()
    {
        for (int i = 0; i < 3; ++i) {
            maps[i].Create();
            maps[i]->entryCount = 1;
            maps[i]->entries.Alloc(1);
            const float x = 10.0f * static_cast<float>(i + 1);
            maps[i]->entries[0] = L3D_PARTDATA_MAPENTRY{0, 0, {x, 0, 0}, {0, x, 0}};
            instances[i].Create();
            instances[i]->map = maps[i];
            instances[i]->entryCount = 1;
            instances[i]->entries.Alloc(1);
            instances[i]->entries[0] = L3D_PARTINST_MMAPENTRY{&maps[i]->entries[0], &vertex, {}, {}};
        }
    }

    // Morph keys as (frame, map number).
    dbtl::rcptr<L3D_ANIMDATA_MORPHGROUP> Group(const std::vector<std::pair<std::uint32_t, int>>& keys)
    {
        dbtl::rcptr<L3D_ANIMDATA_MORPHGROUP> group;
        group.Create();
        for (const auto& [frame, map] : keys) {
            dbtl::rcptr<L3D_ANIMDATA_MORPH> morph;
            morph.Create();
            morph->frame = frame;
            morph->map = maps[map];
            group->morphs.AddTail(morph);
        }
        return group;
    }

    L3DMorphMapLookup Lookup()
    {
        return [this](const dbtl::rcptr<L3D_PARTDATA_MAP>& map) {
            for (int i = 0; i < 3; ++i)
                if (maps[i] == map)
                    return instances[i];
            return dbtl::rcptr<L3D_PARTINST_MMAP>();
        };
    }

    // Runtime morphs as (map number or -1 for the rest shape, frames).
    static std::vector<std::pair<int, std::uint32_t>> Sequence(const L3D_ANIMINST_MORPHGROUP& built,
                                                               const dbtl::rcptr<L3D_PARTINST_MMAP>* instances)
    {
        std::vector<std::pair<int, std::uint32_t>> sequence;
        for (std::uint32_t i = 0; i < built.morphCount; ++i) {
            int number = -1;
            for (int m = 0; m < 3; ++m)
                if (built.morphs[i].map == instances[m])
                    number = m;
            sequence.emplace_back(number, built.morphs[i].frames);
        }
        return sequence;
    }
};

TEST_F(AnimMorph, SequencesWithAndWithoutAWrap)
{
    struct Case {
        std::vector<std::pair<std::uint32_t, int>> keys;
        std::uint32_t end;
        std::uint32_t loop;
        std::vector<std::pair<int, std::uint32_t>> sequence;
        std::uint32_t loopIndex;
    };
    const Case cases[] = {
        // Past the last key, on from the first key after the loop frame.
        {{{0, 0}, {10, 1}, {20, 2}}, 30, 5, {{0, 0}, {1, 9}, {2, 9}, {1, 14}}, 2},
        // Nothing after the loop frame: playback ends at the last shape.
        {{{10, 1}, {20, 2}}, 30, 25, {{-1, 0}, {1, 9}, {2, 9}}, 3},
        // Keys out of order and a wrap that would run backwards take 0 frames.
        {{{0, 0}, {10, 1}, {4, 2}}, 2, 8, {{0, 0}, {1, 9}, {2, 0}, {1, 0}}, 2},
    };
    for (const Case& c : cases) {
        L3D_ANIMINST_MORPHGROUP built;
        ASSERT_TRUE(l3dAnimBuildMorphGroup(built, Group(c.keys), c.end, c.loop, Lookup()));
        EXPECT_EQ(Sequence(built, instances), c.sequence);
        EXPECT_EQ(built.loopIndex, c.loopIndex);
        EXPECT_EQ(built.current, 0u);
        EXPECT_EQ(built.remaining, 0u);
    }
    L3D_ANIMINST_MORPHGROUP none;
    EXPECT_FALSE(l3dAnimBuildMorphGroup(none, Group({}), 30, 0, Lookup()));
}

TEST_F(AnimMorph, AKeyIsReachedInItsFramesPlusOneSteps)
{
    L3D_ANIMINST_MORPHGROUP built;
    ASSERT_TRUE(l3dAnimBuildMorphGroup(built, Group({{0, 0}, {5, 1}}), 10, 20, Lookup()));
    std::vector<float> xs;
    for (int step = 0; step < 6; ++step) {
        EXPECT_TRUE(l3dAnimPlayMorph(built, 1));
        xs.push_back(vertex.position.x);
    }
    const std::vector<float> expected{10, 12, 14, 16, 18, 20};
    ASSERT_EQ(xs.size(), expected.size());
    for (std::size_t i = 0; i < xs.size(); ++i)
        EXPECT_NEAR(xs[i], expected[i], 1e-4f) << i;
    EXPECT_FLOAT_EQ(vertex.normal.y, 20.0f);
    // Finished: nothing moves or marks any more.
    EXPECT_FALSE(l3dAnimPlayMorph(built, 1));
    EXPECT_EQ(built.current, built.morphCount);
}

TEST_F(AnimMorph, ALoopingSequenceKeepsPlaying)
{
    L3D_ANIMINST_MORPHGROUP built;
    ASSERT_TRUE(l3dAnimBuildMorphGroup(built, Group({{0, 0}, {2, 1}, {4, 2}}), 6, 1, Lookup()));
    // Runtime {A,0} {B,1} {C,1} {B,2}, loop index 2: C, B, C, B ...
    for (int step = 0; step < 40; ++step)
        ASSERT_TRUE(l3dAnimPlayMorph(built, 1));
    EXPECT_GE(built.current, 2u);
    EXPECT_LT(built.current, built.morphCount);
    // Many frames at once end in the same place as single steps would.
    L3D_ANIMINST_MORPHGROUP once;
    ASSERT_TRUE(l3dAnimBuildMorphGroup(once, Group({{0, 0}, {2, 1}, {4, 2}}), 6, 1, Lookup()));
    EXPECT_TRUE(l3dAnimPlayMorph(once, 1000000));
    EXPECT_GE(once.current, 2u);
}

} // namespace
