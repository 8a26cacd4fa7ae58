// Window system: noting the signals that end the session, for the pump to take.

#include "platform/msw/session_signals.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstddef>

namespace msw {

namespace {

constexpr std::array<int, 3> SESSION_SIGNALS{SIGINT, SIGTERM, SIGHUP};

// Written by the handler, so it must be lock-free to be safe there.
std::atomic<int> pendingSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

struct Watch {
    bool installed = false;
    struct sigaction previous {};
};
std::array<Watch, SESSION_SIGNALS.size()> watches;

void noteSignal(int signal)
{
    // The first one stands until it is taken; any later one ends the same
    // session.
    int none = 0;
    pendingSignal.compare_exchange_strong(none, signal);
}

} // namespace

void watchSessionSignals()
{
    struct sigaction action {};
    action.sa_handler = noteSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < SESSION_SIGNALS.size(); ++i) {
        Watch& watch = watches[i];
        if (watch.installed || sigaction(SESSION_SIGNALS[i], nullptr, &watch.previous) != 0)
            continue;
        if (watch.previous.sa_handler == SIG_IGN)
            continue;
        watch.installed = sigaction(SESSION_SIGNALS[i], &action, nullptr) == 0;
    }
}

void unwatchSessionSignals()
{
    for (size_t i = 0; i < SESSION_SIGNALS.size(); ++i) {
        Watch& watch = watches[i];
        if (watch.installed)
            sigaction(SESSION_SIGNALS[i], &watch.previous, nullptr);
        watch.installed = false;
    }
    pendingSignal = 0;
}

int takeSessionSignal()
{
    return pendingSignal.exchange(0);
}

const char* sessionSignalName(int signal)
{
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "signal";
    }
}

} // namespace msw
