// The network set-up's sends and receives, serving the window while they wait.

#include "game/net/net_config.h"

#include "game/net/net_transfer.h"
#include "game/system/system.h"

#include "base/kov/kovtimer.h"
#include "platform/msw/msw.h"
#include "platform/net/msw_net.h"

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
// connects and then says nothing, or says too little, is given as long as
// one of play's exchanges, and then taken for gone.
template <typename Call>
bool transfer(KovNetWaitFor what, uint32_t n, const NetDeadline& deadline, System& system, Call call)
{
    uint32_t done = 0;
    for (;;) {
        uint32_t moved = 0;
        if (call(done, moved) < 0)
            return disconnected();
        done += moved;
        if (!netConfigServe(system))
            return false;
        if (done >= n)
            return true;
        if (deadline.passed())
            return disconnected();
        kovMswNetWait(kovMswNetCurrent, what, NET_WAIT_SLICE_MS);
    }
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
    kovTimerWait(milliseconds);
}

bool netConfigServe(System& system)
{
    if (!netConfigDispatch())
        return cancel();
    system.pollLounge();
    if (system.isQuitRequested())
        return cancel();
    return true;
}

bool netConfigPump(System& system, uint32_t milliseconds)
{
    if (!netConfigServe(system))
        return false;
    netConfigSleep(milliseconds);
    return true;
}

bool netConfigSend(const void* buffer, uint32_t n, const NetDeadline& deadline, System& system)
{
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    return transfer(KovNetWaitFor::Send, n, deadline, system, [&](uint32_t done, uint32_t& moved) {
        return kovMswNetSend(n - done, kovMswNetCurrent, &moved, bytes + done);
    });
}

bool netConfigReceive(void* buffer, uint32_t n, const NetDeadline& deadline, System& system)
{
    auto* bytes = static_cast<uint8_t*>(buffer);
    return transfer(KovNetWaitFor::Receive, n, deadline, system, [&](uint32_t done, uint32_t& moved) {
        return kovMswNetRecv(n - done, bytes + done, kovMswNetCurrent, &moved);
    });
}
