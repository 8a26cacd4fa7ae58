// The list of sound-effect groups of a stage and a player.
#include "battle/engine/ab_se_group_list.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The list as readable text: "name:type" entries, then "|" for the end.
std::u16string Readable(const std::vector<char16_t>& list)
{
    // Each entry is a name ended by a null, followed by one char16_t holding the type; a lone
    // null, an empty name, ends the list.
    std::u16string out;
    size_t at = 0;
    while (at < list.size() && list[at] != u'\0') {
        // end is the index of the name's closing null, so list[end + 1] is the type, which is
        // printed by adding it to the digit '0'.
        const size_t end = std::u16string(list.begin() + at, list.end()).find(u'\0') + at;
        out += std::u16string(list.begin() + at, list.begin() + end) + u":" + char16_t(u'0' + list[end + 1]) + u" ";
        // Skips the name, its null and the type char.
        at = end + 2;
    }
    // After the loop at points at the closing null, which must be the list's last element.
    EXPECT_EQ(at + 1, list.size()) << "one closing empty name";
    return out + u"|";
}

TEST(AbSeGroupList, StageAndPlayerGroups)
{
    // The stage name is the last segment of the stage path, so "castle" and "stage/castle//" both
    // give "castle"; the last flag adds a "stage" group, and a player path adds Common, stage and
    // Voice groups, Voice with type 2. Empty paths leave "system" with no suffix.
    EXPECT_EQ(Readable(ab::makeSeGroupList(u"battle/se/", u"battle/stage/castle/", nullptr, false)),
              u"battle/se/systemCommon:1 battle/se/systemcastle:1 |");
    EXPECT_EQ(Readable(ab::makeSeGroupList(u"se/", u"castle", nullptr, true)),
              u"se/systemCommon:1 se/systemcastle:1 se/stagecastle:1 |");
    EXPECT_EQ(Readable(ab::makeSeGroupList(u"se/", u"stage/castle//", u"battle/player0/", false)),
              u"se/systemCommon:1 se/systemcastle:1 se/playerplayer0Common:1 se/playerplayer0castle:1 "
              u"se/playerplayer0Voice:2 |");
    EXPECT_EQ(Readable(ab::makeSeGroupList(u"", u"", nullptr, false)), u"systemCommon:1 system:1 |");
}

TEST(AbSeGroupList, LongNamesAreCutNotOverrun)
{
    const std::u16string longName(300, u'x');
    const std::u16string stage = u"stage/" + longName + u"/";
    const std::vector<char16_t> list = ab::makeSeGroupList(u"se/", stage.c_str(), nullptr, true);
    // The 300-character stage name is cut to its first 127 characters in each group, whatever
    // prefix comes before it.
    EXPECT_EQ(Readable(list), u"se/systemCommon:1 se/system" + longName.substr(0, 127) + u":1 se/stage"
                                  + longName.substr(0, 127) + u":1 |");
}

} // namespace
