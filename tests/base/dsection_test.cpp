#include "base/dbtl/dsection.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(DSection, CreatesItsMutexOnFirstLockOnly)
{
    dbtl::DSection unused;
    EXPECT_FALSE(unused.IsInitialized());

    dbtl::DSection section;
    section.Lock();
    EXPECT_TRUE(section.IsInitialized());
    section.Unlock();
}

TEST(DSection, IsRecursiveAndExcludesOtherThreads)
{
    dbtl::DSection section;
    section.Lock();
    section.Lock(); // the same thread may enter again
    int counter = 0;
    std::thread other([&] {
        dbtl::DSectionLock hold(section);
        counter += 1;
    });
    section.Unlock();
    counter += 10; // still held once: the other thread waits
    section.Unlock();
    other.join();
    EXPECT_EQ(counter, 11);
}

} // namespace
