// Window system: noting the signals that end the session, for the pump to take.

#include "platform/msw/session_signals.h"

#include "platform/msw/backend.h"
#include "platform/msw/own_process.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace msw {

namespace {

constexpr std::array<int, 3> SESSION_SIGNALS{SIGINT, SIGTERM, SIGHUP};

// The first signal of the watch (0 until one comes), with TAKEN once the
// pump has taken it. Written by the handler, so it must be lock-free to be
// safe there.
std::atomic<int> firstSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);
// Above every signal number.
constexpr int TAKEN = 0x10000;

struct Watch {
    bool installed = false;
    struct sigaction previous {};
};
std::array<Watch, SESSION_SIGNALS.size()> watches;

// A handler may not touch the event queue, and a signal does not end the
// window system's wait: it writes a byte down a pipe to a thread that wakes
// the wait for it, so that an idle dialog takes the signal at once without
// waking on a timer.
constexpr char kSignalByte = 's';
constexpr char kStopByte = 'q';
int wakePipe[2] = {-1, -1};
std::thread waker;

// The signal's default action, taken as soon as its handler returns.
void takeDefaultAction(int signal)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
}

void noteSignal(int signal)
{
    if (!inOwnProcess()) {
        takeDefaultAction(signal);
        return;
    }
    // The first one ended the run, and the log names it: a later one, taken
    // or not, finds the run ending and is left out.
    int none = 0;
    if (!firstSignal.compare_exchange_strong(none, signal))
        return;
    const int saved = errno;
    [[maybe_unused]] const ssize_t written = write(wakePipe[1], &kSignalByte, 1);
    errno = saved;
}

void wakeOnSignals(int readEnd, void (*wake)())
{
    char byte = 0;
    for (;;) {
        const ssize_t got = read(readEnd, &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || byte == kStopByte)
            return;
        wake();
    }
}

void startWaker(void (*wake)())
{
    if (!wake || waker.joinable() || pipe2(wakePipe, O_CLOEXEC) != 0)
        return;
    // A full pipe already holds a wake-up; the handler must never block.
    fcntl(wakePipe[1], F_SETFL, O_NONBLOCK);
    waker = std::thread(wakeOnSignals, wakePipe[0], wake);
}

void stopWaker()
{
    if (waker.joinable()) {
        while (write(wakePipe[1], &kStopByte, 1) < 0 && errno == EAGAIN)
            std::this_thread::yield();
        waker.join();
    }
    for (int& end : wakePipe) {
        if (end >= 0)
            close(end);
        end = -1;
    }
}

} // namespace

void watchSessionSignals(void (*wake)())
{
    noteOwnProcess();
    startWaker(wake);
    struct sigaction action {};
    action.sa_handler = noteSignal;
    action.sa_flags = SA_RESTART;
    // The kernel delivers two pending signals at once, the lower number's
    // handler interrupted by the higher's before its first instruction: the
    // higher would be noted first. Held off until the handler returns, the
    // other signals come one at a time, the lower number first.
    sigemptyset(&action.sa_mask);
    for (const int signal : SESSION_SIGNALS)
        sigaddset(&action.sa_mask, signal);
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
    stopWaker();
    firstSignal = 0;
}

int takeSessionSignal()
{
    int noted = firstSignal.load();
    while (noted != 0 && (noted & TAKEN) == 0) {
        if (firstSignal.compare_exchange_weak(noted, noted | TAKEN))
            return noted;
    }
    return 0;
}

bool sessionSignalPending()
{
    const int noted = firstSignal.load();
    return noted != 0 && (noted & TAKEN) == 0;
}

bool runEnding()
{
    return firstSignal.load() != 0 || sessionEnded();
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
