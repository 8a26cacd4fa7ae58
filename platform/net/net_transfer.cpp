// Network play: receiving and sending on a connected socket, and waiting a while until it can do one of them.

#include "platform/net/net_socket.h"

#include <algorithm>
#include <cerrno>
#include <thread>

#include <poll.h>
#include <sys/socket.h>

namespace {

bool wouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

} // namespace

KOVRA_RESULT kovMswNetRecv(uint32_t size, void* buffer, KOVRA_SOCKET* record, uint32_t* received)
{
    if (!received || (size != 0 && !buffer))
        return KOV_MSW_BAD_ARGUMENT;
    *received = 0;
    if (!record || record->state != KOV_NET_STATE_CONNECTED)
        return KOV_MSW_CLOSED;
    if (size == 0)
        return KOV_MSW_OK;
    const ssize_t n = recv(record->socket, buffer, size, 0);
    if (n > 0) {
        *received = static_cast<uint32_t>(n);
        return KOV_MSW_OK;
    }
    if (n < 0 && wouldBlock(errno))
        return KOV_MSW_OK;
    record->state = KOV_NET_STATE_CLOSED;
    return KOV_MSW_CLOSED;
}

KOVRA_RESULT kovMswNetSend(uint32_t length, KOVRA_SOCKET* record, uint32_t* sent, const void* data)
{
    if (!sent || (length != 0 && !data))
        return KOV_MSW_BAD_ARGUMENT;
    *sent = 0;
    if (!record || record->state != KOV_NET_STATE_CONNECTED)
        return KOV_MSW_CLOSED;
    if (length == 0)
        return KOV_MSW_OK;
    if (record->sendLimit != 0 && length > record->sendLimit)
        length = record->sendLimit;
    // A peer that has gone must give an error here, not a SIGPIPE.
    const ssize_t n = send(record->socket, data, length, MSG_NOSIGNAL);
    if (n >= 0) {
        *sent = static_cast<uint32_t>(n);
        return KOV_MSW_OK;
    }
    if (wouldBlock(errno))
        return KOV_MSW_OK;
    record->state = KOV_NET_STATE_CLOSED;
    return KOV_MSW_CLOSED;
}

void kovMswNetWait(const KOVRA_SOCKET* record, KovNetWaitFor what, uint32_t milliseconds)
{
    if (!record || record->state != KOV_NET_STATE_CONNECTED) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return;
    }
    pollfd waiting{record->socket, static_cast<short>(what == KovNetWaitFor::Receive ? POLLIN : POLLOUT), 0};
    // A signal that cuts the wait short only costs the caller one more call.
    poll(&waiting, 1, static_cast<int>(std::min<uint32_t>(milliseconds, INT32_MAX)));
}
