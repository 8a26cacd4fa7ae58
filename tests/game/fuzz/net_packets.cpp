// Plays arbitrary bytes as what the other side of a match sends: the first
// byte chooses the side under test (even: the host, odd: the joining side),
// the rest arrives on its connection, which then closes. The side runs one
// whole engine of the lock-step (seed, handshake, a frame, start, frames,
// stop); wrong words and packet types end it with the protocol error, the
// closed connection with a silent end.
#include "game/net/net_config.h"
#include "game/net/net_cross.h"
#include "game/system/system.h"

#include "base/lerr/lerr.h"
#include "base/lerr/lexcept_game.h"
#include "platform/net/msw_net.h"
#include "tests/game/fuzz/net_match.h"

#include <cstddef>
#include <cstdint>
#include <memory>

#include <sys/socket.h>
#include <unistd.h>

namespace {

void quiet(const char*, const char*) {}

float inputValue(void*, uint32_t input)
{
    return input % 3 == 0 ? 1.0f : 0.25f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static System* const system = [] {
        lErrSetMessageBoxHook(quiet);
        return new System();
    }();
    if (size == 0)
        return 0;
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0)
        return 0;
    // The peer's bytes wait in full before the side reads any; the far end
    // then closes, so a side that wants more ends instead of waiting.
    const bool written = write(fds[1], data + 1, size - 1) == static_cast<ssize_t>(size - 1);
    shutdown(fds[1], SHUT_WR);
    KOVRA_SOCKET record{fds[0], KOV_NET_STATE_CONNECTED, nullptr, 0, 0};
    netConfigResult = NetConfigResult{};
    netConfigResult.connection = &record;
    netConfigResult.latency = 1;
    const KOVRA_INPUT_DEVICE local{nullptr, [](void*) {}, [](void*) { return 16u; }, [](void*, uint32_t) { return 0u; },
        inputValue};
    std::unique_ptr<Net> side;
    if (data[0] % 2 == 0)
        side = std::make_unique<NetCrossServer>(local, *system);
    else
        side = std::make_unique<NetCrossClient>(local, *system);
    if (written) {
        try {
            side->exchangeSeed(1);
            side->handshake();
            side->exchange();
            side->startSync();
            for (uint32_t f = 2; f <= NET_MATCH_FRAMES + 1; ++f)
                side->exchange();
            side->stopSync();
        } catch (const LExceptGame&) {
        }
    }
    side.reset();
    close(fds[0]);
    close(fds[1]);
    return 0;
}
