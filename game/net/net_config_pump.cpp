#include "game/net/net_config.h"

#include "game/net/net_transfer.h"
#include "game/system/system.h"

#include "base/kov/kovtimer.h"
#include "platform/msw/msw.h"
#include "platform/net/msw_net.h"

#include <thread>

namespace {

bool cancel()
{
    netConfigResult.error = NET_CONFIG_CANCELLED;
    return false;
}

bool disconnected()
{
    netConfigResult.error = NET_CONFIG_DISCONNECTED;
    return false;
}

// `call` (bytes done, out bytes moved) makes one socket call. A peer that
// connects and then says nothing is given as long as one of play's
// transfers, and then taken for gone.
template <typename Call>
bool transfer(uint32_t n, uint32_t milliseconds, System& system, Call call)
{
    const uint32_t start = kovTimerNow();
    uint32_t done = 0;
    while (done < n) {
        uint32_t moved = 0;
        if (call(done, moved) < 0)
            return disconnected();
        done += moved;
        if (!netConfigPump(system, milliseconds))
            return false;
        if (done < n && kovTimerNow() - start >= netTransferLimit())
            return disconnected();
    }
    return true;
}

} // namespace

bool netConfigDispatch()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
        if (GetMessageW(&message, nullptr, 0, 0) <= 0)
            return false;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

void netConfigSleep(uint32_t milliseconds)
{
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        kovTimerWait(milliseconds);
}

bool netConfigPump(System& system, uint32_t milliseconds)
{
    if (!netConfigDispatch())
        return cancel();
    system.pollLounge();
    if (system.isQuitRequested())
        return cancel();
    netConfigSleep(milliseconds);
    return true;
}

bool netConfigSend(const void* buffer, uint32_t n, uint32_t milliseconds, System& system)
{
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    return transfer(n, milliseconds, system, [&](uint32_t done, uint32_t& moved) {
        return kovMswNetSend(n - done, kovMswNetCurrent, &moved, bytes + done);
    });
}

bool netConfigReceive(void* buffer, uint32_t n, uint32_t milliseconds, System& system)
{
    auto* bytes = static_cast<uint8_t*>(buffer);
    return transfer(n, milliseconds, system, [&](uint32_t done, uint32_t& moved) {
        return kovMswNetRecv(n - done, bytes + done, kovMswNetCurrent, &moved);
    });
}
