/*
 * Tests of the net layer's name lookup, which runs on worker threads while the caller polls. Most
 * tests install gatedLookup as the lookup. Each lookup records its name and thread in the shared
 * gate, then blocks until the test opens it, so a test can hold a record in the resolving state,
 * close it, or shut the layer down mid-lookup. The fixture resets the gate before each test and,
 * after each, opens it and waits for every started lookup to return. Jobs are read through
 * _kovMswNetJobFlags and _kovMswNetJobCount to check whether a worker is reused or a new one is
 * made.
 */
#include "net_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace {

// A lookup the test holds back: names starting with "peer" resolve to
// 127.0.0.1, everything else fails; while the gate is shut, lookups wait.
struct LookupGate {
    std::mutex mutex;
    std::condition_variable changed;
    // While false, every gatedLookup call waits on changed; setGate flips it and wakes them.
    bool open = true;
    // Lookups that got past the gate; TearDown compares it with names.size() to know none is still
    // running.
    int returned = 0;
    // Appended in call order before the wait, so lookupsStarted sees a lookup even while the gate
    // is shut; threads holds the calling thread for each name at the same index.
    std::vector<std::string> names;
    std::vector<std::thread::id> threads;
};
// One gate shared by every test and every worker thread; each access holds its mutex.
LookupGate gate;

uint32_t gatedLookup(const char* name)
{
    // The call is recorded and announced before waiting, so a test blocked in lookupsStarted wakes
    // as soon as the lookup begins rather than when it returns.
    std::unique_lock hold(gate.mutex);
    gate.names.emplace_back(name);
    gate.threads.push_back(std::this_thread::get_id());
    gate.changed.notify_all();
    gate.changed.wait(hold, [] { return gate.open; });
    // This second notify wakes the waits in TearDown and ShutdownDoesNotWaitForALookupInProgress,
    // which watch returned catch up with names.
    ++gate.returned;
    gate.changed.notify_all();
    return std::string_view(name).starts_with("peer") ? htonl(INADDR_LOOPBACK) : KOV_NET_NO_ADDRESS;
}

// A thread starter that fails every time with KOV_E_THREAD, so the layer cannot start a worker.
KOVRA_RESULT noThread(KOVRA_THREAD**, KOVRA_THREAD_FUNCTION, void*, int, size_t)
{
    return KOV_E_THREAD;
}

class NetSocketResolver : public NetLayer {
protected:
    void SetUp() override
    {
        NetLayer::SetUp();
        // The gate is a global that outlives each test, so it is reset under its lock to start
        // open with no lookups recorded.
        std::lock_guard hold(gate.mutex);
        gate.open = true;
        gate.returned = 0;
        gate.names.clear();
        gate.threads.clear();
    }

    // Every lookup the test started returns before the next test counts.
    void TearDown() override
    {
        // Opening first lets any lookup still blocked return; without it the wait below would time
        // out and a late return would add to the next test's count.
        setGate(true);
        {
            std::unique_lock hold(gate.mutex);
            EXPECT_TRUE(gate.changed.wait_for(hold, std::chrono::seconds(5),
                [] { return gate.returned == static_cast<int>(gate.names.size()); }));
        }
        // The layer shuts down only after every lookup has returned; the base TearDown then puts
        // the real lookup and thread starter back.
        NetLayer::TearDown();
    }

    static void setGate(bool open)
    {
        // Notifying after the change makes waiting lookups recheck open.
        std::lock_guard hold(gate.mutex);
        gate.open = open;
        gate.changed.notify_all();
    }

    // Waits until `count` lookups have started.
    static bool lookupsStarted(size_t count)
    {
        std::unique_lock hold(gate.mutex);
        // The >= lets lookups already counted satisfy it; gives false if fewer than count have
        // begun after 5 seconds.
        return gate.changed.wait_for(hold, std::chrono::seconds(5), [&] { return gate.names.size() >= count; });
    }

    // Polls the current record while it resolves; the number of polls.
    static int pollWhileResolving()
    {
        int polls = 0;
        within(5, [&] {
            ++polls;
            const KOVRA_RESULT result = kovMswNetConnectPoll();
            // Every poll is checked on the way: "not yet" while resolving or connecting, and the
            // closed code once a failed lookup has closed the record.
            EXPECT_EQ(result, kovMswNetCurrent->state == KOV_NET_STATE_CLOSED ? KOV_MSW_CLOSED : KOV_MSW_NOT_YET);
            // Stops as soon as the record leaves resolving, so the poll count bounds how long
            // resolving took.
            return kovMswNetCurrent->state != KOV_NET_STATE_RESOLVING;
        });
        return polls;
    }
};

TEST_F(NetSocketResolver, ANameIsLookedUpOnAWorkerAndThenConnects)
{
    _kovMswNetSetLookup(gatedLookup);
    KOVRA_SOCKET* listening = nullptr;
    ASSERT_EQ(kovMswNetListen(&listening), KOV_MSW_OK);

    // A name is not a dotted address, so connect returns OK at once with the record still
    // resolving and a job attached.
    ASSERT_EQ(kovMswNetConnect(u"peer.test"), KOV_MSW_OK);
    KOVRA_SOCKET* client = kovMswNetCurrent;
    EXPECT_EQ(client->state, KOV_NET_STATE_RESOLVING);
    KOVRA_NET_JOB* job = client->job;
    ASSERT_NE(job, nullptr);

    // Fewer than 1000 polls, each followed by a 1 ms sleep, means the lookup ended in well under
    // the 5-second limit.
    EXPECT_LT(pollWhileResolving(), 1000);
    EXPECT_EQ(client->state, KOV_NET_STATE_CONNECTING);
    // Once resolved, the job is detached from the record and its flags are all clear.
    EXPECT_EQ(client->job, nullptr);
    EXPECT_EQ(_kovMswNetJobFlags(job), 0u);
    EXPECT_EQ(pollConnect(), KOV_MSW_OK);
    EXPECT_EQ(acceptPeer(listening), KOV_MSW_OK);
    kovMswNetClose(listening);

    std::lock_guard hold(gate.mutex);
    EXPECT_EQ(gate.names, std::vector<std::string>{"peer.test"});
    // The lookup ran on a thread other than the test's.
    EXPECT_NE(gate.threads.at(0), std::this_thread::get_id());
}

TEST_F(NetSocketResolver, AFailedLookupEndsTheConnectionAfterItReturns)
{
    _kovMswNetSetLookup(gatedLookup);
    // The gate is shut before connecting so the lookup is still blocked while the polls below run.
    setGate(false);
    ASSERT_EQ(kovMswNetConnect(u"nowhere.test"), KOV_MSW_OK);
    KOVRA_SOCKET* client = kovMswNetCurrent;
    ASSERT_TRUE(lookupsStarted(1));
    // Polling does not wait for the blocked lookup; each of the five calls returns "not yet".
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(kovMswNetConnectPoll(), KOV_MSW_NOT_YET);
    EXPECT_EQ(client->state, KOV_NET_STATE_RESOLVING);

    setGate(true);
    // A failed lookup closes the record only once it returns, and the record stays current until
    // the test closes it.
    EXPECT_EQ(pollConnect(), KOV_MSW_CLOSED);
    EXPECT_EQ(client->state, KOV_NET_STATE_CLOSED);
    EXPECT_EQ(client->job, nullptr);
    EXPECT_EQ(kovMswNetCurrent, client);
    kovMswNetClose(client);
}

TEST_F(NetSocketResolver, ACancelledLookupFinishesInTheBackgroundAndItsWorkerIsReused)
{
    _kovMswNetSetLookup(gatedLookup);
    KOVRA_SOCKET* listening = nullptr;
    ASSERT_EQ(kovMswNetListen(&listening), KOV_MSW_OK);
    setGate(false);
    ASSERT_EQ(kovMswNetConnect(u"slow.test"), KOV_MSW_OK);
    KOVRA_NET_JOB* job = kovMswNetCurrent->job;
    ASSERT_TRUE(lookupsStarted(1));
    // Closing during the lookup clears current but cannot stop the worker, so the job stays marked
    // both resolving and cancelled.
    kovMswNetClose(kovMswNetCurrent);
    EXPECT_EQ(kovMswNetCurrent, nullptr);
    EXPECT_EQ(_kovMswNetJobFlags(job), uint32_t{KOV_NET_JOB_RESOLVING | KOV_NET_JOB_CANCELLED});

    setGate(true);
    // Once the gate opens, the lookup returns into the cancelled job, which then clears its flags.
    ASSERT_TRUE(within(5, [&] { return _kovMswNetJobFlags(job) == 0; }));

    ASSERT_EQ(kovMswNetConnect(u"peer.test"), KOV_MSW_OK);
    // The idle job is handed to the next connect instead of a new one, so the count stays 1 and
    // both lookups below ran on one thread.
    EXPECT_EQ(kovMswNetCurrent->job, job);
    EXPECT_EQ(_kovMswNetJobCount(), 1u);
    pollWhileResolving();
    EXPECT_EQ(kovMswNetCurrent->state, KOV_NET_STATE_CONNECTING);
    kovMswNetClose(kovMswNetCurrent);
    kovMswNetClose(listening);

    std::lock_guard hold(gate.mutex);
    ASSERT_EQ(gate.threads.size(), 2u);
    EXPECT_EQ(gate.threads[0], gate.threads[1]);
}

TEST_F(NetSocketResolver, ABusyWorkerMakesASecondOne)
{
    _kovMswNetSetLookup(gatedLookup);
    // With the gate shut, the first lookup keeps its worker busy, so the second connect needs a
    // job of its own.
    setGate(false);
    ASSERT_EQ(kovMswNetConnect(u"slow.test"), KOV_MSW_OK);
    KOVRA_SOCKET* first = kovMswNetCurrent;
    ASSERT_EQ(kovMswNetConnect(u"peer.test"), KOV_MSW_OK);
    KOVRA_SOCKET* second = kovMswNetCurrent;
    EXPECT_NE(first->job, second->job);
    EXPECT_EQ(_kovMswNetJobCount(), 2u);
    // Both lookups must have begun before the gate opens and the records close.
    ASSERT_TRUE(lookupsStarted(2));
    setGate(true);
    kovMswNetClose(first);
    kovMswNetClose(second);
}

TEST_F(NetSocketResolver, WithoutAWorkerThreadANameCannotBeConnected)
{
    _kovMswNetSetLookup(gatedLookup);
    _kovMswNetSetThreadStart(noThread);
    // With no thread, a name cannot be resolved: connect returns NOT_MADE, sets no current record
    // and keeps no job.
    EXPECT_EQ(kovMswNetConnect(u"peer.test"), KOV_MSW_NOT_MADE);
    EXPECT_EQ(kovMswNetCurrent, nullptr);
    EXPECT_EQ(_kovMswNetJobCount(), 0u);

    // A dotted address needs no worker.
    KOVRA_SOCKET* listening = nullptr;
    ASSERT_EQ(kovMswNetListen(&listening), KOV_MSW_OK);
    ASSERT_EQ(kovMswNetConnect(u"127.0.0.1"), KOV_MSW_OK);
    EXPECT_EQ(kovMswNetCurrent->state, KOV_NET_STATE_CONNECTING);
    kovMswNetClose(kovMswNetCurrent);
    kovMswNetClose(listening);
}

TEST_F(NetSocketResolver, ShutdownDoesNotWaitForALookupInProgress)
{
    _kovMswNetSetLookup(gatedLookup);
    setGate(false);
    ASSERT_EQ(kovMswNetConnect(u"slow.test"), KOV_MSW_OK);
    ASSERT_TRUE(lookupsStarted(1));

    std::atomic<bool> finished{false};
    // Term runs on its own thread, so that if it waited for the blocked lookup the test could
    // still open the gate and join instead of hanging.
    std::thread shutdown([&] {
        _kovMswNetTerm();
        finished = true;
    });
    // Shutdown must finish while the gate is still shut.
    EXPECT_TRUE(within(5, [&] { return finished.load(); }));
    setGate(true);
    shutdown.join();
    {
        std::unique_lock hold(gate.mutex);
        // The lookup left behind by shutdown still returns once the gate opens; waiting for it
        // keeps it out of the restart below.
        EXPECT_TRUE(gate.changed.wait_for(hold, std::chrono::seconds(5), [] { return gate.returned == 1; }));
    }

    // The layer starts again with a fresh worker.
    kovMswNetInit();
    KOVRA_SOCKET* listening = nullptr;
    ASSERT_EQ(kovMswNetListen(&listening), KOV_MSW_OK);
    ASSERT_EQ(kovMswNetConnect(u"peer.test"), KOV_MSW_OK);
    pollWhileResolving();
    EXPECT_EQ(kovMswNetCurrent->state, KOV_NET_STATE_CONNECTING);
    EXPECT_EQ(_kovMswNetJobCount(), 1u);
    kovMswNetClose(kovMswNetCurrent);
    kovMswNetClose(listening);
}

// No lookup is set, so the real one resolves "localhost"; the record still begins in the resolving
// state, and the poll gets 10 seconds.
TEST_F(NetSocketResolver, LocalhostResolvesThroughTheSystem)
{
    KOVRA_SOCKET* listening = nullptr;
    ASSERT_EQ(kovMswNetListen(&listening), KOV_MSW_OK);
    ASSERT_EQ(kovMswNetConnect(u"localhost"), KOV_MSW_OK);
    EXPECT_EQ(kovMswNetCurrent->state, KOV_NET_STATE_RESOLVING);
    EXPECT_EQ(pollConnect(10), KOV_MSW_OK);
    EXPECT_EQ(acceptPeer(listening), KOV_MSW_OK);
    kovMswNetClose(listening);
}

} // namespace
