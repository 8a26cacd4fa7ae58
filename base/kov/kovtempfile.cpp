// Framework: new files beside their target under temporary names of their own, and their placing.

#include "base/kov/kovtempfile.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether `name` is itself the file open as `fd`: not a link to it, and
// not something put at the name since it was made.
bool holds(int fd, const std::string& name)
{
    struct stat opened {};
    struct stat named {};
    return fstat(fd, &opened) == 0 && lstat(name.c_str(), &named) == 0 && opened.st_dev == named.st_dev
        && opened.st_ino == named.st_ino;
}

// Tries the names of a temporary beside `target` in turn with `make`, which
// makes the thing at a name only where nothing is (false with errno set
// otherwise); a name that is taken is passed over, any other failure ends
// the search. `name` gets the name made, empty when none was.
template <typename Make>
bool makeAtFreeName(const std::string& target, std::string& name, Make&& make)
{
    for (int attempt = 0; attempt < KOV_TEMP_FILE_ATTEMPTS; ++attempt) {
        name = kovTempFileName(target, attempt);
        bool made = make(name);
        while (!made && errno == EINTR)
            made = make(name);
        if (made)
            return true;
        if (errno != EEXIST)
            break;
    }
    name.clear();
    return false;
}

} // namespace

std::string kovTempFileName(const std::string& target, int attempt)
{
    return target + "." + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp";
}

int kovTempFileCreate(const std::string& target, std::string& name)
{
    int fd = -1;
    makeAtFreeName(target, name, [&](const std::string& candidate) {
        fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        return fd >= 0;
    });
    return fd;
}

bool kovTempFileLink(int fd, const std::string& target, std::string& name)
{
    // A link never replaces what is at its new name, links included.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return makeAtFreeName(target, name, [&](const std::string& candidate) {
        return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0;
    });
}

bool kovTempFileTargetRefused(const std::string& target)
{
    struct stat st;
    return stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

bool kovTempFilePlace(int fd, const std::string& name, const std::string& target)
{
    return !kovTempFileTargetRefused(target) && holds(fd, name) && std::rename(name.c_str(), target.c_str()) == 0;
}

void kovTempFileDiscard(int fd, const std::string& name)
{
    if (!name.empty() && holds(fd, name))
        unlink(name.c_str());
}
