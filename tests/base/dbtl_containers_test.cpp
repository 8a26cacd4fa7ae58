// How lists and buffers release the three kinds of element: plain records,
// records with a destructor, and classes with a virtual destructor.
#include "base/dbtl/dbuffer.h"
#include "base/dbtl/dlist.h"
#include "base/dbtl/rcptr_holder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Destructors append to this log so a test can check which ones ran and in what order; each test
// clears it first.
std::vector<std::string> g_log;

struct PlainRecord {
    int a;
    float b;
};

// A record with both a destructor and a counted member, so a test sees the destructor run and the
// member's reference released.
struct OwnsAPointer {
    ~OwnsAPointer() { g_log.push_back("record"); }
    dbtl::rcptr<int> inner;
};

struct Voice : dbtl::DObject {
    ~Voice() override { g_log.push_back("voice"); }
};
// Derived from Voice, so destroying it through a Voice pointer must run both destructors, the
// derived one first.
struct StreamingVoice : Voice {
    ~StreamingVoice() override { g_log.push_back("streaming"); }
};

struct Texture : dbtl::DObject {
    ~Texture() override { g_log.push_back("texture"); }
};

TEST(ContainerInstances, ListsReleaseEachKindOfElement)
{
    g_log.clear();
    dbtl::rcptr<int> shared;
    shared.Create(1);
    {
        dbtl::DList<PlainRecord> plain;
        dbtl::rcptr<PlainRecord> record;
        record.Create();
        plain.AddTail(record);

        dbtl::DList<OwnsAPointer> withDestructor;
        dbtl::rcptr<OwnsAPointer> owner;
        owner.Create();
        owner->inner = shared;
        withDestructor.AddTail(owner);
        // Dropping the local pointer leaves the list as the only owner, so leaving the scope is
        // what destroys the element; the same is done for voice below.
        owner.Reset();

        dbtl::DList<Voice> polymorphic;
        dbtl::rcptr<Voice> voice;
        voice.Create<StreamingVoice>();
        polymorphic.AddTail(voice);
        voice.Reset();
        EXPECT_EQ(shared.UseCount(), 2);
    }
    // Locals are destroyed in reverse order. The polymorphic list logs streaming then voice before
    // the withDestructor list logs record, and the plain record logs nothing.
    EXPECT_EQ(g_log, (std::vector<std::string>{"streaming", "voice", "record"}));
    EXPECT_EQ(shared.UseCount(), 1);
}

TEST(ContainerInstances, ARegistryOfHoldersDoesNotKeepItsObjectsAlive)
{
    g_log.clear();
    dbtl::rcptr<Texture> texture;
    texture.Create();
    {
        dbtl::DList<dbtl::rcptr_holder> registry;
        dbtl::rcptr<dbtl::rcptr_holder> entry = dbtl::NewHolder();
        entry->Hold(texture);
        auto position = registry.AddTail(entry);
        // The holder adds nothing to the texture's count, so the count stays 1 while the holder is
        // in the registry and after it is removed.
        EXPECT_EQ(texture.UseCount(), 1);
        registry.RemoveAt(position);
        EXPECT_EQ(texture.UseCount(), 1);
        // The holder is added back so that destroying the registry with a holder still inside is
        // also shown to leave the texture alive.
        registry.AddTail(entry);
    }
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(texture.UseCount(), 1);
}

TEST(ContainerInstances, ABufferOfRecordsWithCountedMembersKeepsThemAcrossGrowth)
{
    g_log.clear();
    dbtl::rcptr<int> shared;
    shared.Create(5);
    {
        dbtl::DBuffer<OwnsAPointer, 2> table;
        table._Grow(1);
        table[0].inner = shared;
        // Growing from 2 to 4 moves the record to new storage. The count of 2 shows the old copy's
        // member reference was released.
        table._Grow(3);
        EXPECT_EQ(table.GetCapacity(), 4u);
        EXPECT_EQ(table[0].inner.Get(), shared.Get());
        EXPECT_EQ(shared.UseCount(), 2); // the old storage's copy is gone
    }
    EXPECT_EQ(shared.UseCount(), 1);
}

} // namespace
