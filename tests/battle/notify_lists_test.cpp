// Reading the hit lists of definition tables.
#include "battle_script_support.h"

#include "battle/script/ab_notify_lists.h"

namespace {

using battletest::Pairs;
using scripttest::ReportCapture;
using PairVector = std::vector<std::pair<int32_t, int32_t>>;

// Runs the "definitions" script once per test and keeps its root-table entry, whose keys name the
// tables each test reads.
class AbNotifyLists : public scripttest::ScriptFixture {
protected:
    void SetUp() override
    {
        runScript("definitions");
        definitions = machine->getRootTable().get(u"definitions");
    }
    // Replaced with an empty object, so the fixture no longer holds the definitions after the
    // test.
    void TearDown() override { definitions = ScriptObject(); }

    // Fills a fresh HitLists from the definitions entry `name`, passing noDefault through.
    ab::HitLists read(const char16_t* name, bool noDefault = false)
    {
        ab::HitLists lists;
        readNotifyLists(lists, definitions.get(name), noDefault);
        return lists;
    }

    ScriptObject definitions;
};

TEST_F(AbNotifyLists, ArraysAreReadTwoByTwo)
{
    const ab::HitLists pairs = read(u"pairs");
    // An odd last element is ignored.
    EXPECT_EQ(Pairs(pairs.notify), (PairVector{{1, -5}, {-1, 0}}));
    // Erase counts below 1 become 0.
    EXPECT_EQ(Pairs(pairs.erase), (PairVector{{0, 0}, {4, 2}, {5, 1}, {-1, 0}}));

    // Floats are truncated; a -1 the script gives ends the list where it is.
    const ab::HitLists floats = read(u"floats");
    // The -1 the script gives is stored in place, so entries go on to the appended terminator;
    // forEach stops at it and visits only the first pair.
    EXPECT_EQ(Pairs(floats.notify), (PairVector{{1, -2}, {-1, 4}, {3, 3}, {-1, 0}}));
    int visited = 0;
    floats.notify.forEach([&](const ab::Pair&) { ++visited; });
    EXPECT_EQ(visited, 1);

    // Empty arrays still give the terminator alone, and reading them reports nothing.
    const ab::HitLists empty = read(u"empty");
    EXPECT_EQ(Pairs(empty.notify), (PairVector{{-1, 0}}));
    EXPECT_EQ(Pairs(empty.erase), (PairVector{{-1, 0}}));
    EXPECT_TRUE(ReportCapture::reports().empty());
}

TEST_F(AbNotifyLists, MissingKeysGiveTheTerminatorOrNothing)
{
    // Both an absent key and a null value read as missing: with the terminator by default, or as
    // empty lists when noDefault is set.
    for (const char16_t* name : {u"none", u"nulls"}) {
        const ab::HitLists lists = read(name);
        EXPECT_EQ(Pairs(lists.notify), (PairVector{{-1, 0}}));
        EXPECT_EQ(Pairs(lists.erase), (PairVector{{-1, 0}}));
        const ab::HitLists absent = read(name, true);
        EXPECT_TRUE(absent.notify.entries.empty());
        EXPECT_TRUE(absent.erase.entries.empty());
    }
    // A key-less value (not a table at all) reads as missing keys.
    ab::HitLists lists;
    // An empty ScriptObject in place of a table reads like a table without either key.
    readNotifyLists(lists, ScriptObject(), false);
    EXPECT_EQ(Pairs(lists.notify), (PairVector{{-1, 0}}));
}

TEST_F(AbNotifyLists, AValueWithoutASizeIsAnError)
{
    // An integer has no size, so reading it reports the error below and the hook turns that into a
    // throw.
    for (const char16_t* name : {u"integer", u"erasesInteger"}) {
        EXPECT_THROW(read(name), LExceptGame);
        EXPECT_EQ(ReportCapture::lastError(), u"[] Script Error: can't get object size");
    }
}

} // namespace
