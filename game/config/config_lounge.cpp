// Reading the lounge's records from its pipe.

#include "game/config/config.h"

#include "game/report/game_report.h"

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

[[noreturn]] void loungeFailed()
{
    gameFatal(u"Error: [%s] ラウンジとの通信エラー", "Config::readLoungeData");
}

// Whether the writing end is closed (a socket's too), so that no more
// bytes will come.
bool hungUp(int pipe)
{
    pollfd state{pipe, POLLIN | POLLRDHUP, 0};
    return poll(&state, 1, 0) == 1 && (state.revents & (POLLHUP | POLLRDHUP)) != 0;
}

} // namespace

bool Config::readLoungeData(void* record)
{
    if (!lounge)
        return false;
    const int pipe = static_cast<int>(loungePipe);
    // Asked before the count, so that every byte written before the close
    // is counted and read ahead of the stop.
    const bool gone = hungUp(pipe);
    int waiting = 0;
    if (ioctl(pipe, FIONREAD, &waiting) != 0)
        loungeFailed();
    if (waiting < static_cast<int>(LOUNGE_RECORD_SIZE)) {
        if (!gone || loungeGone)
            return false;
        // The lounge can no longer say stop, so its going says it: one record
        // of zeros, whose command 0 is the stop.
        loungeGone = true;
        std::memset(record, 0, LOUNGE_RECORD_SIZE);
        return true;
    }
    size_t done = 0;
    while (done < LOUNGE_RECORD_SIZE) {
        const ssize_t n = read(pipe, static_cast<char*>(record) + done, LOUNGE_RECORD_SIZE - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            loungeFailed();
        done += static_cast<size_t>(n);
    }
    return true;
}
