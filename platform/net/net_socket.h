#pragma once

#include "platform/net/msw_net.h"

#include <cstdint>

// The socket records and their set-up, shared by the net layer's operations.

enum : uint32_t {
    KOV_NET_OPTION_NODELAY = 0x1, // connected and accepted sockets
};

// A fresh record from the layer's pool: no socket, state 0, no job.
KOVRA_SOCKET* _kovMswNetSocketAlloc();
void _kovMswNetSocketFree(KOVRA_SOCKET* record);

// `sendLimit` from the send-buffer size, and TCP_NODELAY when asked for (the
// sockets are made non-blocking when they are opened).
void _kovMswNetSetOptions(KOVRA_SOCKET* record, uint32_t options);

// Starts a connect to `address` (network byte order) on the record's port:
// true when it is under way or done.
bool _kovMswNetStartConnect(KOVRA_SOCKET* record, uint32_t address);
