// Network play: connecting to a host (named hosts resolved on a worker), listening for a peer and accepting it.

#include "platform/net/net_resolver.h"
#include "platform/net/net_socket.h"

#include "base/kov/kovutf8.h"

#include <cerrno>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace {

// Non-blocking from the start, so no later step can fail to make it so and
// leave a connect or receive that blocks the frame.
int openTcpSocket()
{
    return socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
}

// Errors of accept that concern one arriving peer (it reset before it was
// taken, or the network hiccupped), not the listening socket.
bool isPassingAcceptError(int error)
{
    switch (error) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EINTR:
    case ECONNABORTED:
    case EPROTO:
    case ENETDOWN:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case ENONET:
    case EHOSTUNREACH:
    case EOPNOTSUPP:
    case ENETUNREACH:
        return true;
    default:
        return false;
    }
}

KOVRA_RESULT failed(KOVRA_SOCKET* record)
{
    record->state = KOV_NET_STATE_CLOSED;
    return KOV_MSW_CLOSED;
}

// A connect in progress is over once the socket is writable or in error; the
// socket's pending error then tells a connection from a refusal.
KOVRA_RESULT pollConnecting(KOVRA_SOCKET* record)
{
    pollfd waiting{record->socket, POLLOUT, 0};
    const int ready = poll(&waiting, 1, 0);
    if (ready < 0)
        return errno == EINTR ? KOV_MSW_NOT_YET : failed(record);
    if (ready == 0)
        return KOV_MSW_NOT_YET;
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(record->socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
        return failed(record);
    if ((waiting.revents & POLLOUT) == 0)
        return KOV_MSW_NOT_YET;
    record->state = KOV_NET_STATE_CONNECTED;
    return KOV_MSW_OK;
}

KOVRA_RESULT pollResolving(KOVRA_SOCKET* record)
{
    uint32_t address = 0;
    if (_kovMswNetJobPoll(record->job, &address) != KOV_MSW_OK)
        return KOV_MSW_NOT_YET;
    record->job = nullptr;
    if (address == KOV_NET_NO_ADDRESS || !_kovMswNetStartConnect(record, address))
        return failed(record);
    record->state = KOV_NET_STATE_CONNECTING;
    return KOV_MSW_NOT_YET;
}

} // namespace

KOVRA_RESULT kovMswNetConnect(const char16_t* host)
{
    if (!host || host[0] == u'\0')
        return KOV_MSW_BAD_ARGUMENT;
    KOVRA_SOCKET* record = _kovMswNetSocketAlloc();
    record->port = htons(KOV_NET_PORT);
    record->socket = openTcpSocket();
    if (record->socket == -1) {
        kovMswNetClose(record);
        return KOV_MSW_NOT_MADE;
    }
    _kovMswNetSetOptions(record, KOV_NET_OPTION_NODELAY);

    // Names go to the system's resolver as UTF-8, whatever the locale.
    const std::string name = kovUtf16ToUtf8(host);
    const in_addr_t address = inet_addr(name.c_str());
    if (address == INADDR_NONE) {
        record->job = _kovMswNetJobSubmit(name.c_str());
        if (record->job)
            record->state = KOV_NET_STATE_RESOLVING;
    } else if (_kovMswNetStartConnect(record, address)) {
        record->state = KOV_NET_STATE_CONNECTING;
    }
    if (record->state == KOV_NET_STATE_CLOSED) {
        kovMswNetClose(record);
        kovMswNetCurrent = nullptr;
        return KOV_MSW_NOT_MADE;
    }
    kovMswNetCurrent = record;
    return KOV_MSW_OK;
}

KOVRA_RESULT kovMswNetConnectPoll()
{
    KOVRA_SOCKET* record = kovMswNetCurrent;
    if (!record)
        return KOV_MSW_CLOSED;
    switch (record->state) {
    case KOV_NET_STATE_RESOLVING:
        return pollResolving(record);
    case KOV_NET_STATE_CONNECTING:
        return pollConnecting(record);
    case KOV_NET_STATE_CONNECTED:
        return KOV_MSW_OK;
    default:
        return KOV_MSW_CLOSED;
    }
}

KOVRA_RESULT kovMswNetListen(KOVRA_SOCKET** listening)
{
    if (!listening)
        return KOV_MSW_BAD_ARGUMENT;
    *listening = nullptr;
    KOVRA_SOCKET* record = _kovMswNetSocketAlloc();
    record->port = htons(KOV_NET_PORT);
    record->socket = openTcpSocket();
    bool ready = record->socket != -1;
    if (ready) {
        _kovMswNetSetOptions(record, 0);
        // Hosting again right after a match must not wait for the last
        // connection's TIME_WAIT to pass; a second listener is still refused.
        int on = 1;
        setsockopt(record->socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = record->port;
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        ready = bind(record->socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0
            && listen(record->socket, 1) == 0;
    }
    if (!ready) {
        kovMswNetClose(record);
        return KOV_MSW_NOT_MADE;
    }
    record->state = KOV_NET_STATE_LISTENING;
    *listening = record;
    return KOV_MSW_OK;
}

KOVRA_RESULT kovMswNetAccept(KOVRA_SOCKET* listening)
{
    if (!listening || listening->state != KOV_NET_STATE_LISTENING)
        return KOV_MSW_CLOSED;
    const int peer = accept4(listening->socket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (peer == -1)
        return isPassingAcceptError(errno) ? KOV_MSW_NOT_YET : failed(listening);
    KOVRA_SOCKET* record = _kovMswNetSocketAlloc();
    record->socket = peer;
    _kovMswNetSetOptions(record, KOV_NET_OPTION_NODELAY);
    record->state = KOV_NET_STATE_CONNECTED;
    kovMswNetCurrent = record;
    return KOV_MSW_OK;
}
