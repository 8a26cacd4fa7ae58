// Part-group levels: generations of the attachment tree, and data that nests
// without end refused.
#include "model/anim/l3d_partgroup_levels.h"

#include "tests/model/model_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Parts 1..n; each entry is (part, parent part or 0).
class PartGroupLevels : public testing::Test {
protected:
    std::vector<dbtl::rcptr<L3DPartData>> parts;
    dbtl::rcptr<L3DPartGroupData> group;

    void Build(int partCount, const std::vector<std::pair<int, int>>& entries)
    {
        parts.assign(partCount + 1, {});
        for (int i = 1; i <= partCount; ++i)
            parts[i].Create();
        group.Create();
        group->name.Assign("rig");
        for (const auto& [part, parent] : entries) {
            dbtl::rcptr<L3DPartInfoData> entry;
            entry.Create();
            entry->part = parts[part];
            if (parent != 0)
                entry->parentPart = parts[parent];
            group->entries.AddTail(entry);
        }
    }

    // Each level as "part<-parent record" items.
    std::vector<std::string> Describe(const L3DPartGroupLevels& levels)
    {
        std::vector<std::string> out;
        for (const auto& level : levels) {
            std::string text;
            for (const L3D_PARTGROUP_LEVELREC& record : level) {
                int part = 0;
                for (std::size_t i = 1; i < parts.size(); ++i)
                    if (parts[i].Get() == record.entry->part.Get())
                        part = static_cast<int>(i);
                text += std::to_string(part);
                if (record.parent != L3D_PARTGROUP_LEVELREC::kNoParent)
                    text += "<" + std::to_string(record.parent);
                text += " ";
            }
            out.push_back(text);
        }
        return out;
    }
};

TEST_F(PartGroupLevels, GenerationsRootFirst)
{
    // 1 and 4 on the object, 2 and 3 on 1, 5 on 2, 3 also on 4.
    Build(5, {{2, 1}, {1, 0}, {3, 1}, {4, 0}, {5, 2}, {3, 4}});
    EXPECT_EQ(Describe(l3dPartGroupLevels(*group)),
              (std::vector<std::string>{"1 4 ", "2<0 3<0 3<1 ", "5<0 "}));
    Build(2, {});
    EXPECT_TRUE(l3dPartGroupLevels(*group).empty());
}

TEST_F(PartGroupLevels, CyclesAndExplosionsAreRefused)
{
    const std::string refused = "[L3DPartGroupInstance::_CreateLevel] part group \"rig\" nests too deep or in a cycle";
    // 2 hangs from 3 and 3 from 2 under the root 1.
    Build(3, {{1, 0}, {2, 1}, {3, 2}, {2, 3}});
    EXPECT_EQ(FatalOf([&] { l3dPartGroupLevels(*group); }), refused);
    // Every level doubles: the records outgrow any real model at once.
    std::vector<std::pair<int, int>> doubling = {{1, 0}};
    for (int i = 0; i < 8; ++i)
        doubling.push_back({1, 1});
    Build(1, doubling);
    EXPECT_EQ(FatalOf([&] { l3dPartGroupLevels(*group); }), refused);
    // A deep but finite chain within the limit stands.
    std::vector<std::pair<int, int>> chain = {{1, 0}};
    for (int i = 2; i <= 64; ++i)
        chain.push_back({i, i - 1});
    Build(64, chain);
    EXPECT_EQ(l3dPartGroupLevels(*group).size(), 64u);
}

TEST_F(PartGroupLevels, ALevelCostsItsOwnRecords)
{
    // 20000 parts on one root: the second level's 19999 records each
    // scanned the whole group before, four hundred million looks.
    constexpr int kWide = 20000;
    std::vector<std::pair<int, int>> wide = {{1, 0}};
    for (int i = 2; i <= kWide; ++i)
        wide.push_back({i, 1});
    Build(kWide, wide);
    const L3DPartGroupLevels levels = l3dPartGroupLevels(*group);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[1].size(), static_cast<std::size_t>(kWide - 1));
    EXPECT_EQ(levels[1].back().entry->part.Get(), parts[kWide].Get());

    // The same size in a cycle under the root: refused after its 64 levels.
    std::vector<std::pair<int, int>> cycle = {{1, 0}, {2, 1}};
    for (int i = 3; i <= kWide; ++i)
        cycle.push_back({i, i - 1});
    cycle.push_back({2, kWide});
    Build(kWide, cycle);
    EXPECT_EQ(FatalOf([&] { l3dPartGroupLevels(*group); }),
              "[L3DPartGroupInstance::_CreateLevel] part group \"rig\" nests too deep or in a cycle");
}

} // namespace
