#include "game/config/config.h"

#include "game/report/game_report.h"

#include <cerrno>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

[[noreturn]] void loungeFailed()
{
    gameFatal(u"Error: [%s] ラウンジとの通信エラー", "Config::readLoungeData");
}

} // namespace

bool Config::readLoungeData(void* record)
{
    if (!lounge)
        return false;
    const int pipe = static_cast<int>(loungePipe);
    int waiting = 0;
    if (ioctl(pipe, FIONREAD, &waiting) != 0)
        loungeFailed();
    if (waiting < static_cast<int>(LOUNGE_RECORD_SIZE))
        return false;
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
