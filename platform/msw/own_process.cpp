// Window system: telling the program's own process from a child that a library forks, and tying such a child to it.

#include "platform/msw/own_process.h"

#include <atomic>
#include <mutex>

#include <pthread.h>
#include <sys/prctl.h>
#include <signal.h>
#include <unistd.h>

namespace msw {

namespace {

std::atomic<pid_t> ownProcess{0};
static_assert(std::atomic<pid_t>::is_always_lock_free);

// The process a fork on this thread is made from, when it is the program's
// own; 0 otherwise. The child keeps the forking thread's copy.
thread_local pid_t forkingOwnProcess = 0;

void beforeFork()
{
    forkingOwnProcess = inOwnProcess() ? getpid() : 0;
}

void inForkedChild()
{
    if (forkingOwnProcess == 0)
        return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have ended between the fork and the line above.
    if (getppid() != forkingOwnProcess)
        _exit(1);
}

} // namespace

void noteOwnProcess()
{
    ownProcess = getpid();
    static std::once_flag forkHandlers;
    std::call_once(forkHandlers, [] { pthread_atfork(beforeFork, nullptr, inForkedChild); });
}

bool inOwnProcess()
{
    return getpid() == ownProcess.load();
}

} // namespace msw
