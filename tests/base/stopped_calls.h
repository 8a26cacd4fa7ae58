#pragma once

// Another party's steps put at a chosen moment of this process's work, for
// the interleavings that a loaded machine makes only now and then (a sweep
// and a copy of the same pid between two calls of a save). In a forked
// child, the calls of a few kinds stop on their way into the kernel, one at
// a time, while a thread that the filter does not hold looks at each and
// may act before it lets the call go on, or answers the call itself as a
// file system with rules of its own would.

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kovtest {

// A call stopped on its way into the kernel.
struct StoppedCall {
    int number; // its __NR_ number
    uint64_t args[6];
};

// Stops this thread's calls of `numbers` (and those of the threads it
// starts) for the listener it returns; -1 where that cannot be set. For
// forked children only: it cannot be taken off again.
inline int stopCalls(const std::vector<int>& numbers)
{
#if defined(__x86_64__)
    std::vector<sock_filter> code{
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    // Each match jumps over the matches after it and the allowing return.
    for (size_t i = 0; i < numbers.size(); ++i)
        code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(numbers[i]),
            static_cast<uint8_t>(numbers.size() - i), 0));
    code.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    code.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF));
    const sock_fprog program{static_cast<unsigned short>(code.size()), code.data()};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return -1;
    return static_cast<int>(
        syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program));
#else
    (void)numbers;
    return -1;
#endif
}

// Runs body() (which returns a text) with this process's calls of
// `numbers` stopped: each in turn is handed to answer(const StoppedCall&)
// on a thread of its own, and fails with the errno that returns, or goes
// on where it returns 0. Calls made after body() has returned go on
// untouched. The text tells why in parentheses where the calls cannot be
// stopped here. For forked children only.
template <typename Answer, typename Body>
std::u16string withCallsAnswered(const std::vector<int>& numbers, Answer answer, Body&& body)
{
    struct Watch {
        std::promise<int> listening;
        std::atomic<bool> bodyReturned{false};
    };
    const auto watch = std::make_shared<Watch>();
    // Started before the filter, so that its own calls go straight through;
    // it is left waiting for calls when the child leaves by _exit.
    std::thread([watch, answer]() mutable {
        const int from = watch->listening.get_future().get();
        for (;;) {
            seccomp_notif call {};
            if (ioctl(from, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            int error = 0;
            if (!watch->bodyReturned) {
                StoppedCall stopped{call.data.nr, {}};
                for (int i = 0; i < 6; ++i)
                    stopped.args[i] = call.data.args[i];
                error = answer(stopped);
            }
            seccomp_notif_resp reply {};
            reply.id = call.id;
            if (error != 0)
                reply.error = -error;
            else
                reply.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
            ioctl(from, SECCOMP_IOCTL_NOTIF_SEND, &reply);
        }
    }).detach();
    const int fd = stopCalls(numbers);
    watch->listening.set_value(fd);
    if (fd < 0)
        return u"(the calls could not be stopped here)";
    std::u16string text = body();
    watch->bodyReturned = true;
    return text;
}

// Runs body() as withCallsAnswered does, with each call handed to
// onCall(const StoppedCall&) and going on once that returns.
template <typename OnCall, typename Body>
std::u16string withCallsStopped(const std::vector<int>& numbers, OnCall onCall, Body&& body)
{
    return withCallsAnswered(
        numbers,
        [onCall](const StoppedCall& call) mutable {
            onCall(call);
            return 0;
        },
        std::forward<Body>(body));
}

} // namespace kovtest
