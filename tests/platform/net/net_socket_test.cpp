#include "net_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

class NetSocket : public NetLayer {
protected:
    // A listener on 14141, a client connected to it and the host's side.
    struct Match {
        KOVRA_SOCKET* listening = nullptr;
        KOVRA_SOCKET* client = nullptr;
        KOVRA_SOCKET* host = nullptr;
    };

    // Accept runs after connect, so kovMswNetCurrent ends as the host;
    // ClosingTheCurrentConnectionClearsIt relies on that order.
    static Match connectOverLoopback()
    {
        Match match;
        EXPECT_EQ(kovMswNetListen(&match.listening), KOV_MSW_OK);
        EXPECT_EQ(kovMswNetConnect(u"127.0.0.1"), KOV_MSW_OK);
        match.client = kovMswNetCurrent;
        EXPECT_EQ(pollConnect(), KOV_MSW_OK);
        EXPECT_EQ(acceptPeer(match.listening), KOV_MSW_OK);
        match.host = kovMswNetCurrent;
        return match;
    }

    static int intOption(const KOVRA_SOCKET* record, int level, int name)
    {
        // The value stays -1 if getsockopt fails, and the failure is reported by the check below.
        int value = -1;
        socklen_t length = sizeof value;
        // record->socket is the system descriptor, so the option is read straight from the kernel.
        EXPECT_EQ(getsockopt(record->socket, level, name, &value, &length), 0);
        return value;
    }

    static bool nonBlocking(const KOVRA_SOCKET* record)
    {
        return (fcntl(record->socket, F_GETFL) & O_NONBLOCK) != 0;
    }
};

TEST_F(NetSocket, ListenConnectAndAcceptPassThroughTheStates)
{
    KOVRA_SOCKET* listening = nullptr;
    ASSERT_EQ(kovMswNetListen(&listening), KOV_MSW_OK);
    ASSERT_NE(listening, nullptr);
    EXPECT_EQ(listening->state, KOV_NET_STATE_LISTENING);
    // Ports are held in network byte order.
    EXPECT_EQ(listening->port, htons(14141));
    EXPECT_TRUE(nonBlocking(listening));
    // Nagle's algorithm is left on for the listener but turned off on the client and on each
    // accepted record.
    EXPECT_EQ(intOption(listening, IPPROTO_TCP, TCP_NODELAY), 0);
    // With nothing pending, accept returns "not yet" and leaves current null.
    EXPECT_EQ(kovMswNetAccept(listening), KOV_MSW_NOT_YET);
    EXPECT_EQ(kovMswNetCurrent, nullptr);

    ASSERT_EQ(kovMswNetConnect(u"127.0.0.1"), KOV_MSW_OK);
    KOVRA_SOCKET* client = kovMswNetCurrent;
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->state, KOV_NET_STATE_CONNECTING);
    // A dotted address needs no worker, so no job is attached.
    EXPECT_EQ(client->job, nullptr);
    EXPECT_EQ(client->port, htons(14141));
    EXPECT_NE(client->sendLimit, 0u);
    EXPECT_TRUE(nonBlocking(client));
    EXPECT_NE(intOption(client, IPPROTO_TCP, TCP_NODELAY), 0);

    ASSERT_EQ(pollConnect(), KOV_MSW_OK);
    EXPECT_EQ(client->state, KOV_NET_STATE_CONNECTED);
    // Polling again after the connection is made keeps returning OK.
    EXPECT_EQ(kovMswNetConnectPoll(), KOV_MSW_OK);

    ASSERT_EQ(acceptPeer(listening), KOV_MSW_OK);
    KOVRA_SOCKET* host = kovMswNetCurrent;
    ASSERT_NE(host, client);
    EXPECT_EQ(host->state, KOV_NET_STATE_CONNECTED);
    // An accepted record stores port 0.
    EXPECT_EQ(host->port, 0);
    EXPECT_NE(host->sendLimit, 0u);
    EXPECT_TRUE(nonBlocking(host));
    EXPECT_NE(intOption(host, IPPROTO_TCP, TCP_NODELAY), 0);
    EXPECT_EQ(listening->state, KOV_NET_STATE_LISTENING);
    // The listener keeps listening after an accept, and with the one pending connection taken
    // there is nothing more to accept.
    EXPECT_EQ(kovMswNetAccept(listening), KOV_MSW_NOT_YET);

    // Nothing to read is a success with no bytes; then a round trip.
    char buffer[16];
    // count starts at 99 so the check below shows recv writes 0 instead of leaving it.
    uint32_t count = 99;
    EXPECT_EQ(kovMswNetRecv(sizeof buffer, buffer, host, &count), KOV_MSW_OK);
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(kovMswNetSend(5, client, &count, "hello"), KOV_MSW_OK);
    EXPECT_EQ(count, 5u);
    std::string received;
    // TCP may deliver the five bytes over several reads, so the loop appends until it has all of
    // them.
    ASSERT_TRUE(within(5, [&] {
        uint32_t n = 0;
        EXPECT_EQ(kovMswNetRecv(sizeof buffer, buffer, host, &n), KOV_MSW_OK);
        received.append(buffer, n);
        return received.size() >= 5;
    }));
    EXPECT_EQ(received, "hello");

    kovMswNetClose(client);
    kovMswNetClose(host);
    kovMswNetClose(listening);
}

TEST_F(NetSocket, EmptyTransfersAndRecordsThatAreNotConnected)
{
    // Empty and null names are both rejected; with no current record, connect-poll reports closed.
    EXPECT_EQ(kovMswNetConnect(u""), KOV_MSW_BAD_ARGUMENT);
    EXPECT_EQ(kovMswNetConnect(nullptr), KOV_MSW_BAD_ARGUMENT);
    EXPECT_EQ(kovMswNetConnectPoll(), KOV_MSW_CLOSED);

    Match match = connectOverLoopback();
    char byte = 0;
    // count is set to 7 before each zero-length call to show the call resets it to 0.
    uint32_t count = 7;
    EXPECT_EQ(kovMswNetRecv(0, &byte, match.host, &count), KOV_MSW_OK);
    EXPECT_EQ(count, 0u);
    count = 7;
    EXPECT_EQ(kovMswNetSend(0, match.client, &count, &byte), KOV_MSW_OK);
    EXPECT_EQ(count, 0u);

    // A listening record neither transfers nor polls as a connection; a
    // connected one does not accept.
    EXPECT_EQ(kovMswNetRecv(1, &byte, match.listening, &count), KOV_MSW_CLOSED);
    EXPECT_EQ(kovMswNetSend(1, match.listening, &count, &byte), KOV_MSW_CLOSED);
    EXPECT_EQ(kovMswNetAccept(match.host), KOV_MSW_CLOSED);
    // current is pointed at the listener only to show that connect-poll reports closed on it
    // without changing its state.
    kovMswNetCurrent = match.listening;
    EXPECT_EQ(kovMswNetConnectPoll(), KOV_MSW_CLOSED);
    EXPECT_EQ(match.listening->state, KOV_NET_STATE_LISTENING);

    // A null buffer for recv and a null count for send are bad arguments.
    EXPECT_EQ(kovMswNetRecv(1, nullptr, match.host, &count), KOV_MSW_BAD_ARGUMENT);
    EXPECT_EQ(kovMswNetSend(1, match.client, nullptr, &byte), KOV_MSW_BAD_ARGUMENT);

    kovMswNetClose(match.client);
    kovMswNetClose(match.host);
    kovMswNetClose(match.listening);
}

TEST_F(NetSocket, ClosingTheCurrentConnectionClearsIt)
{
    Match match = connectOverLoopback();
    ASSERT_EQ(kovMswNetCurrent, match.host);
    // Closing a record that is not current leaves current alone.
    kovMswNetClose(match.client);
    EXPECT_EQ(kovMswNetCurrent, match.host);
    kovMswNetClose(match.host);
    EXPECT_EQ(kovMswNetCurrent, nullptr);
    EXPECT_EQ(kovMswNetConnectPoll(), KOV_MSW_CLOSED);
    kovMswNetClose(match.listening);
    // Closing null raises no fatal report, which the fixture would turn into an exception.
    kovMswNetClose(nullptr);
}

TEST_F(NetSocket, EachSendIsCutToTheSendBufferSize)
{
    Match match = connectOverLoopback();
    const uint32_t limit = match.client->sendLimit;
    ASSERT_GT(limit, 0u);
    // Four times the limit, so each call below asks for more than one send may take.
    std::vector<char> data(static_cast<size_t>(limit) * 4, 'x');

    // A limit smaller than what the stack would take shows the cut exactly.
    match.client->sendLimit = 1000;
    uint32_t sent = 0;
    // Asking for 5000 bytes under a limit of 1000 sends exactly 1000.
    ASSERT_EQ(kovMswNetSend(5000, match.client, &sent, data.data()), KOV_MSW_OK);
    EXPECT_EQ(sent, 1000u);
    // The real limit is put back before the loop.
    match.client->sendLimit = limit;

    // Until the buffers fill, no call sends more than the limit; a full
    // buffer takes nothing and is no failure.
    bool blocked = false;
    // The host never reads, so the buffers fill and the loop stops at the first call that sends 0;
    // 10000 calls bound it.
    for (int i = 0; i < 10000 && !blocked; ++i) {
        ASSERT_EQ(kovMswNetSend(static_cast<uint32_t>(data.size()), match.client, &sent, data.data()), KOV_MSW_OK);
        EXPECT_LE(sent, limit);
        blocked = sent == 0;
    }
    EXPECT_TRUE(blocked);
    // A full buffer leaves the record connected.
    EXPECT_EQ(match.client->state, KOV_NET_STATE_CONNECTED);

    kovMswNetClose(match.client);
    kovMswNetClose(match.host);
    kovMswNetClose(match.listening);
}

TEST_F(NetSocket, APeerThatClosedGivesTheClosedCodeAndStateZero)
{
    Match match = connectOverLoopback();
    // The host's close reaches the client as end of stream.
    kovMswNetClose(match.host);

    char buffer[8];
    uint32_t count = 0;
    KOVRA_RESULT result = KOV_MSW_OK;
    // Reads keep returning OK with no bytes until the end arrives.
    ASSERT_TRUE(within(5, [&] {
        result = kovMswNetRecv(sizeof buffer, buffer, match.client, &count);
        return result != KOV_MSW_OK;
    }));
    EXPECT_EQ(result, KOV_MSW_CLOSED);
    EXPECT_EQ(count, 0u);
    // The record becomes closed, and from then on recv and send report closed as well.
    EXPECT_EQ(match.client->state, KOV_NET_STATE_CLOSED);
    EXPECT_EQ(kovMswNetRecv(sizeof buffer, buffer, match.client, &count), KOV_MSW_CLOSED);
    EXPECT_EQ(kovMswNetSend(1, match.client, &count, "x"), KOV_MSW_CLOSED);

    kovMswNetClose(match.client);
    kovMswNetClose(match.listening);
}

TEST_F(NetSocket, SendingToAPeerThatHasGoneFailsWithoutASignal)
{
    Match match = connectOverLoopback();
    kovMswNetClose(match.host);

    // The first send may still be taken; the peer's reset then fails the
    // next ones with an error instead of a SIGPIPE that ends the process.
    KOVRA_RESULT result = KOV_MSW_OK;
    uint32_t sent = 0;
    ASSERT_TRUE(within(5, [&] { return (result = kovMswNetSend(4, match.client, &sent, "ping")) != KOV_MSW_OK; }));
    EXPECT_EQ(result, KOV_MSW_CLOSED);
    // The failing send reports no bytes and closes the record.
    EXPECT_EQ(sent, 0u);
    EXPECT_EQ(match.client->state, KOV_NET_STATE_CLOSED);

    kovMswNetClose(match.client);
    kovMswNetClose(match.listening);
}

TEST_F(NetSocket, ASecondListenFailsWhileTheFirstIsOpen)
{
    KOVRA_SOCKET* first = nullptr;
    ASSERT_EQ(kovMswNetListen(&first), KOV_MSW_OK);
    // second starts as a copy of first so the check below shows a failed listen writes null over
    // it.
    KOVRA_SOCKET* second = first;
    // Port 14141 is still held by the first listener.
    EXPECT_EQ(kovMswNetListen(&second), KOV_MSW_NOT_MADE);
    EXPECT_EQ(second, nullptr);
    kovMswNetClose(first);
    // A null output pointer is a bad argument.
    EXPECT_EQ(kovMswNetListen(nullptr), KOV_MSW_BAD_ARGUMENT);
}

TEST_F(NetSocket, HostingAgainRightAfterAMatch)
{
    // The host closes first, which leaves its end of the connection in
    // TIME_WAIT on port 14141.
    Match match = connectOverLoopback();
    kovMswNetClose(match.host);
    kovMswNetClose(match.listening);
    kovMswNetClose(match.client);

    KOVRA_SOCKET* again = nullptr;
    // Passes only if listen can bind 14141 while the earlier connection is still in TIME_WAIT.
    ASSERT_EQ(kovMswNetListen(&again), KOV_MSW_OK);
    kovMswNetClose(again);
}

TEST_F(NetSocket, ARefusedConnectFailsQuickly)
{
    // With no listener on 14141, connect either fails at once with NOT_MADE and no current record,
    // or starts and is refused later.
    const KOVRA_RESULT started = kovMswNetConnect(u"127.0.0.1");
    if (started == KOV_MSW_NOT_MADE) {
        // Refused at once.
        EXPECT_EQ(kovMswNetCurrent, nullptr);
        return;
    }
    ASSERT_EQ(started, KOV_MSW_OK);
    KOVRA_SOCKET* client = kovMswNetCurrent;
    // The refusal shows within 2 seconds as closed; the record stays current until it is closed,
    // and closing it clears current.
    EXPECT_EQ(pollConnect(2), KOV_MSW_CLOSED);
    EXPECT_EQ(client->state, KOV_NET_STATE_CLOSED);
    EXPECT_EQ(kovMswNetCurrent, client);
    EXPECT_EQ(kovMswNetConnectPoll(), KOV_MSW_CLOSED);
    kovMswNetClose(client);
    EXPECT_EQ(kovMswNetCurrent, nullptr);
}

} // namespace
