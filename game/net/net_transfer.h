#pragma once

#include <cstdint>

class System;
struct KOVRA_SOCKET;

// The blocking transfers of the lock-step, on the main thread: exactly n
// bytes, one non-blocking socket call at a time. After every call the lounge
// is read, and a quit request (a lounge stop record, or the session's end
// raised on the main window) ends the game; between calls SDL's events are
// pumped into the window queue without being dispatched, so the window stays
// alive. A socket error, or a transfer not done within the transfer limit
// of its start, ends the game too, with its fatal report; a quit ends it
// with LExceptGame alone.

inline constexpr uint32_t NET_TRANSFER_LIMIT_MS = 300000;

// The limit on one transfer, of play and of the set-up alike:
// NET_TRANSFER_LIMIT_MS unless a test shortens it.
uint32_t netTransferLimit();
void netSetTransferLimit(uint32_t milliseconds);

void netSend(KOVRA_SOCKET* connection, const void* buffer, uint32_t n, System& system);
// True when the bytes were not all there at the first call.
bool netReceive(KOVRA_SOCKET* connection, void* buffer, uint32_t n, System& system);
