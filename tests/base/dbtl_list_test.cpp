/*
 * Tests dbtl::DList, a ring of nodes around a sentinel, whose positions are reference-counted node
 * handles. The fixture records CountBlockPool usage in SetUp and checks it in TearDown, so any
 * leaked count block fails the test. Contents walks from the head position until the end position,
 * which is where an empty list starts. The tests cover lazy creation of the sentinel, insertion
 * and removal, and what held positions keep alive once nodes leave the list.
 */
#include "base/dbtl/dlist.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using List = dbtl::DList<int>;

// Builds an owned rcptr<int> holding v through Create.
dbtl::rcptr<int> Value(int v)
{
    dbtl::rcptr<int> p;
    p.Create(v);
    return p;
}

std::vector<int> Contents(List& list)
{
    std::vector<int> out;
    for (auto pos = list.GetHeadPosition(); !(pos == list.GetEndPosition()); pos = list.GetNextPosition(pos))
        out.push_back(*list.GetAt(pos));
    return out;
}

class DListTest : public ::testing::Test {
protected:
    void SetUp() override { poolUsedBefore = dbtl::CountBlockPool().Used(); }
    void TearDown() override { EXPECT_EQ(dbtl::CountBlockPool().Used(), poolUsedBefore); }
    std::size_t poolUsedBefore = 0;
};

TEST_F(DListTest, AnUnusedListAllocatesNothing)
{
    {
        List list;
        EXPECT_EQ(dbtl::CountBlockPool().Used(), poolUsedBefore);
        // No sentinel exists until it is needed; adding an element after _Destroy creates one
        // again.
        EXPECT_FALSE(list.IsInUse());
    }
    EXPECT_EQ(dbtl::CountBlockPool().Used(), poolUsedBefore);
}

TEST_F(DListTest, AnEmptyListRingsThroughItsSentinel)
{
    List list;
    EXPECT_TRUE(list.GetHeadPosition() == list.GetEndPosition());
    EXPECT_FALSE(list.GetHead());
    EXPECT_FALSE(list.GetAt(list.GetEndPosition()));
    EXPECT_EQ(list.GetEndPosition().UseCount(), 4); // the list, two self-links, this temporary
}

TEST_F(DListTest, InsertionsAtHeadAndTail)
{
    List list;
    list.AddTail(Value(2));
    list.AddTail(Value(3));
    // Inserting before the head makes 1 the first element; the third position is then the node
    // holding 3, so 9 goes between 2 and 3.
    list.InsertBefore(list.GetHeadPosition(), Value(1));
    auto third = list.GetNextPosition(list.GetNextPosition(list.GetHeadPosition()));
    list.InsertBefore(third, Value(9));
    EXPECT_EQ(Contents(list), (std::vector<int>{1, 2, 9, 3}));
    EXPECT_EQ(list.GetCount(), 4u);
    EXPECT_EQ(*list.GetTail(), 3);
}

TEST_F(DListTest, RemoveAtReturnsTheFollowingPosition)
{
    List list;
    list.AddTail(Value(1));
    auto middle = list.AddTail(Value(2));
    auto last = list.AddTail(Value(3));

    auto end = list.GetEndPosition();
    // Removing the end position does nothing and returns end; the count stays 3.
    EXPECT_TRUE(list.RemoveAt(end) == end);
    EXPECT_EQ(list.GetCount(), 3u);

    // RemoveAt returns the position after the removed node, and end once the last one goes.
    EXPECT_TRUE(list.RemoveAt(middle) == last);
    EXPECT_TRUE(list.RemoveAt(last) == end);
    EXPECT_EQ(Contents(list), (std::vector<int>{1}));

    list.RemoveAt(list.GetHeadPosition());
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_TRUE(list.GetHeadPosition() == end);
    EXPECT_TRUE(list.GetTailPosition() == end);
}

TEST_F(DListTest, AHeldPositionOfARemovedNodeKeepsNothingElseAlive)
{
    List list;
    auto first = list.AddTail(Value(1));
    list.AddTail(Value(2));
    list.RemoveAt(first);
    list.RemoveAll();
    // A removed node has its links and data cleared, so a held position keeps neither its
    // neighbours nor its value alive, and its count of 1 is this handle alone.
    EXPECT_FALSE(first->next);
    EXPECT_FALSE(first->prev);
    EXPECT_FALSE(first->data);
    EXPECT_EQ(first.UseCount(), 1);
}

TEST_F(DListTest, AnElementHeldOutsideOutlivesTheList)
{
    auto kept = Value(7);
    {
        List list;
        list.AddTail(kept);
        list.AddTail(Value(8));
        // Two references: kept itself and the list's node.
        EXPECT_EQ(kept.UseCount(), 2);
        list.RemoveAll();
        EXPECT_EQ(kept.UseCount(), 1);
        // This second reference is released when the list is destroyed at the end of the scope.
        list.AddTail(kept);
    }
    EXPECT_EQ(kept.UseCount(), 1);
    EXPECT_EQ(*kept, 7);
}

TEST_F(DListTest, RemoveAllKeepsTheSentinelAndDestroyDropsIt)
{
    List list;
    list.AddTail(Value(1));
    list.RemoveAll();
    EXPECT_TRUE(list.IsInUse());
    // Unlike RemoveAll, _Destroy also drops the sentinel.
    list._Destroy();
    EXPECT_FALSE(list.IsInUse());
    list.AddTail(Value(2));
    EXPECT_TRUE(list.IsInUse());
    EXPECT_EQ(Contents(list), (std::vector<int>{2}));
}

TEST_F(DListTest, AHeldEndPositionKeepsTheSentinelAfterDestroy)
{
    List list;
    auto end = list.GetEndPosition();
    list._Destroy();
    // The sentinel's self-links were cleared, so the held handle is its only reference and no
    // cycle keeps it alive.
    EXPECT_EQ(end.UseCount(), 1);
    EXPECT_FALSE(end->next);
    end.Reset(); // frees the sentinel (ASan checks)
}

} // namespace
