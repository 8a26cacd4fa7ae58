// Window system: a write to a connection that has gone fails in its call instead of ending the process.

#include "platform/msw/broken_pipes.h"

#include <atomic>
#include <csignal>
#include <mutex>

#include <pthread.h>
#include <signal.h>

namespace msw {

namespace {

// Whether the program set SIGPIPE aside itself, so that a child gets the
// default back.
std::atomic<bool> ignoredHere{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void setDisposition(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

void inForkedChild()
{
    if (ignoredHere.load())
        setDisposition(SIG_DFL);
}

} // namespace

void ignoreBrokenPipes()
{
    struct sigaction found {};
    if (sigaction(SIGPIPE, nullptr, &found) != 0)
        return;
    const auto is = [&found](void (*handler)(int)) {
        return (found.sa_flags & SA_SIGINFO) == 0 && found.sa_handler == handler;
    };
    // Ignored by an earlier start of the platform in this process.
    if (ignoredHere.load() && is(SIG_IGN))
        return;
    ignoredHere = is(SIG_DFL);
    if (!ignoredHere.load())
        return;
    static std::once_flag forkHandler;
    std::call_once(forkHandler, [] { pthread_atfork(nullptr, nullptr, inForkedChild); });
    setDisposition(SIG_IGN);
}

} // namespace msw
