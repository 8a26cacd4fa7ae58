/*
 * Tests DBuffer's growth rule, Reserve, FreeStorage and failure on huge requests, then rcarray's
 * Release and DArray's sharing of items. In the DBuffer cases, capacity becomes the smallest whole
 * multiple of the template step that covers the request. Growing keeps the existing elements, and
 * a request at or below the current capacity changes nothing.
 */
#include "base/dbtl/darray.h"
#include "base/dbtl/dbuffer.h"
#include "base/dbtl/rcarray.h"

#include <gtest/gtest.h>

namespace {

TEST(DBuffer, GrowsInWholeStepsAndKeepsItsElements)
{
    dbtl::DBuffer<int, 256> buffer;
    // Growing to zero allocates nothing: capacity stays 0 and there is no storage.
    buffer._Grow(0);
    EXPECT_EQ(buffer.GetCapacity(), 0u);
    EXPECT_FALSE(buffer.Storage());

    buffer._Grow(1);
    EXPECT_EQ(buffer.GetCapacity(), 256u);
    for (int i = 0; i < 256; ++i)
        buffer[i] = i * 3;
    buffer._Grow(257);
    EXPECT_EQ(buffer.GetCapacity(), 512u);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(buffer[i], i * 3);
}

TEST(DBuffer, StepsThatAreNotPowersOfTwo)
{
    struct Case {
        std::size_t request;
        std::size_t capacity;
    };
    dbtl::DBuffer<unsigned short, 768> buffer;
    // With a step of 768, a request of 769 needs two steps (1536). Requests of 1536 and 100
    // already fit and keep 1536, and 1537 needs three steps (2304).
    for (Case c : {Case{769, 1536}, Case{1536, 1536}, Case{100, 1536}, Case{1537, 2304}}) {
        buffer._Grow(c.request);
        EXPECT_EQ(buffer.GetCapacity(), c.capacity) << c.request;
    }
    dbtl::DBuffer<unsigned short, 2304> indices;
    indices._Grow(2305);
    EXPECT_EQ(indices.GetCapacity(), 4608u);
}

TEST(DBuffer, ReserveDiscardsWhenItGrowsAndKeepsOtherwise)
{
    dbtl::DBuffer<int, 4> buffer;
    buffer.Reserve(0);
    EXPECT_EQ(buffer.GetCapacity(), 0u);
    buffer.Reserve(3);
    buffer[0] = 42;
    const int* before = &buffer[0];
    // Reserve(4) fits the capacity of 4, so the same storage and its 42 remain. Reserve(5) exceeds
    // it, rounds up to 8, and gets storage whose old contents are not checked.
    buffer.Reserve(4);
    EXPECT_EQ(&buffer[0], before);
    EXPECT_EQ(buffer[0], 42);
    buffer.Reserve(5);
    EXPECT_EQ(buffer.GetCapacity(), 8u);
    EXPECT_NE(buffer.Storage().UseCount(), 0);
}

TEST(DBuffer, FreeStorageAllowsGrowingAgain)
{
    dbtl::DBuffer<int, 32> buffer;
    buffer._Grow(10);
    buffer.FreeStorage();
    EXPECT_EQ(buffer.GetCapacity(), 0u);
    buffer._Grow(40);
    EXPECT_EQ(buffer.GetCapacity(), 64u);
    buffer[63] = 1; // storage really exists (ASan checks)
}

TEST(DBuffer, AHugeRequestThrowsAndLeavesTheBufferUnchanged)
{
    dbtl::DBuffer<int, 32> buffer;
    buffer._Grow(1);
    buffer[0] = 5;
    // Both requests are too large to allocate, so bad_alloc is thrown and the old 32-element
    // storage keeps its 5.
    EXPECT_THROW(buffer._Grow(static_cast<std::size_t>(-1)), std::bad_alloc);
    EXPECT_THROW(buffer._Grow(std::size_t{1} << 62), std::bad_alloc);
    EXPECT_EQ(buffer.GetCapacity(), 32u);
    EXPECT_EQ(buffer[0], 5);
}

TEST(RcArray, ReleaseOfAnUnownedArrayFreesNothingAndZeroesEverything)
{
    int outside[4] = {1, 2, 3, 4};
    dbtl::rcarray<int> array;
    // The unowned pointer wraps storage the array does not own, and Release only zeroes the
    // fields. outside[3] still being 4 shows nothing was written there.
    array.items = dbtl::rcptr<int>::Unowned(outside);
    array.count = 4;
    array.kind = 2;
    array.Release();
    EXPECT_FALSE(array.items);
    EXPECT_EQ(array.count, 0u);
    EXPECT_EQ(array.kind, 0u);
    EXPECT_EQ(outside[3], 4);
}

TEST(DArray, SharesItsItemsWhenCopied)
{
    dbtl::DArray<float> a;
    a.count = 3;
    a.items.Alloc(3);
    {
        // The copy shares the same counted items, so the use count rises to 2 and falls back to 1
        // when the copy leaves scope.
        dbtl::DArray<float> b(a);
        EXPECT_EQ(a.items.UseCount(), 2);
    }
    EXPECT_EQ(a.items.UseCount(), 1);
}

} // namespace
