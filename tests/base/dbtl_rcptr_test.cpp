/*
 * Tests dbtl::rcptr, a counted pointer whose counts live in CountBlockPool blocks, along with
 * rcptr_holder, which carries a reference, and rcptr_watch, which shares one on demand. Tracked
 * and the DObject hierarchy log their construction and destruction to g_events, so tests can
 * compare exact order. ThrowsOnThird counts live instances and throws from its third construction.
 * The fixture clears the log, restarts Tracked ids at 0 and checks that pool usage returns to its
 * starting value, so a leaked count block fails.
 */
#include "base/dbtl/dobject.h"
#include "base/dbtl/rcptr.h"
#include "base/dbtl/rcptr_holder.h"
#include "base/dbtl/rcptr_watch.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using dbtl::rcptr;

// A log shared by every tracked type and cleared before each test.
std::vector<std::string> g_events;

struct Tracked {
    Tracked() { id = next++; g_events.push_back("make " + std::to_string(id)); }
    ~Tracked() { g_events.push_back("drop " + std::to_string(id)); }
    int id;
    static int next;
};
int Tracked::next = 0;

struct Base : dbtl::DObject {
    ~Base() override { g_events.push_back("~Base"); }
};
struct Derived : Base {
    ~Derived() override { g_events.push_back("~Derived"); }
    std::string payload = std::string(100, 'x'); // leaks under ASan if ~Derived is skipped
};

struct ThrowsOnThird {
    ThrowsOnThird()
    {
        // made counts every attempt, including the one that throws; alive counts only
        // constructions that finished.
        if (++made == 3)
            throw std::runtime_error("third");
        ++alive;
    }
    ~ThrowsOnThird() { --alive; }
    static int made;
    static int alive;
};
int ThrowsOnThird::made = 0;
int ThrowsOnThird::alive = 0;

class RcptrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_events.clear();
        Tracked::next = 0;
        poolUsedBefore = dbtl::CountBlockPool().Used();
    }
    void TearDown() override { EXPECT_EQ(dbtl::CountBlockPool().Used(), poolUsedBefore); }
    std::size_t poolUsedBefore = 0;
};

TEST_F(RcptrTest, CopiesCountAndTheLastReleaseDestroys)
{
    rcptr<Tracked> a;
    a.Create();
    EXPECT_EQ(a.UseCount(), 1);
    {
        rcptr<Tracked> b(a);
        rcptr<Tracked> c;
        c = b;
        EXPECT_EQ(a.UseCount(), 3);
    }
    EXPECT_EQ(a.UseCount(), 1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"make 0"}));
    a.Reset();
    EXPECT_EQ(g_events.back(), "drop 0");
    EXPECT_FALSE(a);
}

TEST_F(RcptrTest, SelfAssignmentKeepsTheObject)
{
    rcptr<Tracked> a;
    a.Create();
    rcptr<Tracked>& alias = a;
    // Self-assignment through a reference keeps the count at 1 and destroys nothing; the event log
    // still holds only the make.
    a = alias;
    EXPECT_EQ(a.UseCount(), 1);
    EXPECT_EQ(a->id, 0);
    rcptr<Tracked> other(a);
    a = other; // another holder of the same block
    EXPECT_EQ(a.UseCount(), 2);
    EXPECT_EQ(g_events.size(), 1u);
}

TEST_F(RcptrTest, ADerivedObjectIsDestroyedThroughABasePointer)
{
    rcptr<Base> base;
    // A Derived is built behind an rcptr<Base>; releasing the last DObject reference runs
    // ~Derived, then ~Base.
    base.Create<Derived>();
    rcptr<dbtl::DObject> root(base);
    base.Reset();
    EXPECT_TRUE(g_events.empty());
    root.Reset();
    EXPECT_EQ(g_events, (std::vector<std::string>{"~Derived", "~Base"}));
}

TEST_F(RcptrTest, ArraysWithDestructorsDieLastElementFirst)
{
    rcptr<Tracked> array;
    // Three Tracked are built in order 0, 1, 2 and destroyed in reverse on Release.
    array.Alloc(3);
    array.Release();
    EXPECT_EQ(g_events, (std::vector<std::string>{"make 0", "make 1", "make 2", "drop 2", "drop 1", "drop 0"}));
}

TEST_F(RcptrTest, AViewKeepsItsWholeArrayAlive)
{
    rcptr<char> text;
    text.Alloc(16);
    // The view points 5 elements in but shares the array's count, so the array lives until both
    // are released.
    rcptr<char> view = text.CopyOffset(5);
    EXPECT_EQ(view.Get(), text.Get() + 5);
    EXPECT_EQ(text.UseCount(), 2);
    text.Reset();
    view[0] = 'x'; // still owned through the view
    EXPECT_EQ(view.UseCount(), 1);
    view.Reset(); // frees the array from its first element (ASan checks)
}

TEST_F(RcptrTest, AllocOfZeroEmptiesThePointer)
{
    rcptr<Tracked> a;
    a.Alloc(2);
    // Alloc(0) destroys the previous two elements (drop 1, then drop 0) and leaves the pointer
    // empty and non-owning.
    a.Alloc(0);
    EXPECT_FALSE(a);
    EXPECT_FALSE(a.IsOwning());
    EXPECT_EQ(g_events.back(), "drop 0");
}

TEST_F(RcptrTest, AThrowingElementConstructorLeaksNothing)
{
    ThrowsOnThird::made = 0;
    ThrowsOnThird::alive = 0;
    rcptr<ThrowsOnThird> a;
    a.Alloc(1);
    // The third construction is the second element of the new array; both the element already
    // built and the old single element are destroyed, and the pointer is left empty.
    EXPECT_THROW(a.Alloc(5), std::runtime_error);
    EXPECT_FALSE(a);
    EXPECT_EQ(ThrowsOnThird::alive, 0);
}

TEST_F(RcptrTest, UnownedPointersAreNeverCounted)
{
    char literal[] = "text";
    // Unowned wraps the buffer without a count block; copies and assignments stay at a count of 0,
    // and Reset and Release never free the buffer.
    rcptr<char> a = rcptr<char>::Unowned(literal);
    rcptr<char> b(a);
    rcptr<char> c;
    c = b;
    rcptr<char>& same = c;
    c = same;
    EXPECT_EQ(c.Get(), literal);
    EXPECT_EQ(c.UseCount(), 0);
    b.Reset();
    a.Release();
    EXPECT_STREQ(literal, "text");
}

TEST_F(RcptrTest, AttachTakesOverAReferenceWithoutCounting)
{
    rcptr<Tracked> a;
    a.Create();
    rcptr<Tracked> b;
    b.Create();
    // Attach moves a's reference into b without adding a count: b's old object (id 1) is dropped
    // and a is emptied.
    b.Attach(a);
    EXPECT_FALSE(a);
    EXPECT_EQ(b.UseCount(), 1);
    EXPECT_EQ(b->id, 0);
    EXPECT_EQ(g_events.back(), "drop 1");
}

TEST_F(RcptrTest, FreeingAHolderLeavesTheCarriedCountUnchanged)
{
    rcptr<Base> object;
    object.Create();
    {
        // Holding the object does not raise its count, and freeing the holder leaves the count at
        // 1 and the object alive.
        rcptr<dbtl::rcptr_holder> holder = dbtl::NewHolder();
        EXPECT_TRUE(holder->IsEmpty());
        holder->Hold(object);
        EXPECT_EQ(object.UseCount(), 1);
        EXPECT_EQ(holder->Get<Base>().Get(), object.Get());
    }
    EXPECT_EQ(object.UseCount(), 1);
    EXPECT_TRUE(g_events.empty());
}

TEST_F(RcptrTest, AWatchSharesItsObjectCountedWithoutKeepingItAlive)
{
    rcptr<Tracked> object;
    object.Create();
    // The watch adds no count; Share returns a counted pointer, raising the count to 2.
    const dbtl::rcptr_watch<Tracked> watch(object);
    EXPECT_EQ(object.UseCount(), 1);
    rcptr<Tracked> shared = watch.Share();
    EXPECT_EQ(shared.Get(), object.Get());
    EXPECT_EQ(object.UseCount(), 2);
    // The shared pointer keeps the object when the first holder goes.
    const std::string id = std::to_string(object->id);
    // The shared pointer still owns the object, so the last event is still its make.
    object.Release();
    EXPECT_EQ(g_events.back(), "make " + id);
    shared.Release();
    EXPECT_EQ(g_events.back(), "drop " + id);

    Tracked plain;
    // A watch of an unowned pointer shares a non-owning pointer, and an empty watch shares an
    // empty one.
    EXPECT_FALSE(dbtl::rcptr_watch<Tracked>(rcptr<Tracked>::Unowned(&plain)).Share().IsOwning());
    EXPECT_FALSE(dbtl::rcptr_watch<Tracked>().Share());
}

} // namespace
