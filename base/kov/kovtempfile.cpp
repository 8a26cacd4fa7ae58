// Framework: new files beside their target under temporary names of their own, their placing, and the sweep of
// those a kill left behind.

#include "base/kov/kovtempfile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Used where the file system does not say how long its names may be.
constexpr long DEFAULT_NAME_MAX = 255;

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `name` is itself the file open as `fd`: not a link to it, and
// not something put at the name since it was made.
bool holds(int fd, const std::string& name)
{
    struct stat opened {};
    struct stat named {};
    return fstat(fd, &opened) == 0 && lstat(name.c_str(), &named) == 0 && sameFile(opened, named);
}

// A target split into its folder and its last part; `prefix` is what comes
// before the last part in the target itself ("" or up to a '/').
struct Parts {
    std::string folder;
    std::string prefix;
    std::string leaf;
};

Parts partsOf(const std::string& target)
{
    const size_t slash = target.rfind('/');
    if (slash == std::string::npos)
        return {".", "", target};
    return {slash == 0 ? "/" : target.substr(0, slash), target.substr(0, slash + 1), target.substr(slash + 1)};
}

size_t nameMax(const std::string& folder)
{
    const long most = pathconf(folder.c_str(), _PC_NAME_MAX);
    return static_cast<size_t>(most > 0 ? most : DEFAULT_NAME_MAX);
}

// The first bytes of `leaf` that fit in `room`, cut before a character's
// continuation bytes so that a name in UTF-8 stays whole characters.
std::string cutToFit(const std::string& leaf, size_t room)
{
    if (leaf.size() <= room)
        return leaf;
    size_t end = room;
    while (end > 0 && (static_cast<unsigned char>(leaf[end]) & 0xC0) == 0x80)
        --end;
    return leaf.substr(0, end);
}

// The part of a temporary's name after the target's: ".<pid>-<n>.tmp".
std::string suffixOf(long pid, uint64_t n)
{
    return "." + std::to_string(pid) + "-" + std::to_string(n) + ".tmp";
}

// The name of a temporary of the target's last part with `suffix`, in a
// folder whose names hold `most` bytes.
std::string leafWith(const std::string& leaf, const std::string& suffix, size_t most)
{
    return cutToFit(leaf, most > suffix.size() ? most - suffix.size() : 0) + suffix;
}

// The name with <n> `n` that process `pid` gives a temporary of a target
// split into `parts`, in a folder whose names hold `most` bytes.
std::string temporaryName(const Parts& parts, size_t most, long pid, uint64_t n)
{
    return parts.prefix + leafWith(parts.leaf, suffixOf(pid, n), most);
}

bool allDigits(const std::string& text, size_t begin, size_t end)
{
    if (begin >= end)
        return false;
    for (size_t i = begin; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

// Whether `entry` is a name some process gave a temporary of `leaf`: its
// suffix is ".<digits>-<digits>.tmp" and what comes before it is exactly the
// part of `leaf` that such a name keeps.
bool isTemporaryOf(const std::string& entry, const std::string& leaf, size_t most)
{
    static constexpr char TAIL[] = ".tmp";
    constexpr size_t tailSize = sizeof TAIL - 1;
    if (entry.size() <= tailSize || entry.compare(entry.size() - tailSize, tailSize, TAIL) != 0)
        return false;
    const size_t end = entry.size() - tailSize;
    const size_t dash = entry.rfind('-', end - 1);
    if (dash == std::string::npos || !allDigits(entry, dash + 1, end))
        return false;
    const size_t dot = dash == 0 ? std::string::npos : entry.rfind('.', dash - 1);
    if (dot == std::string::npos || !allDigits(entry, dot + 1, dash))
        return false;
    return entry.compare(0, dot, cutToFit(leaf, most > entry.size() - dot ? most - (entry.size() - dot) : 0)) == 0;
}

// Removes `entry` of the folder open as `folder` when it is a regular file
// of ours that no save holds locked, taking the lock itself so that a
// writer that made the file a moment ago sees it gone and takes another
// name. Nothing else at the name is opened: a link, a pipe, a device, a
// folder or another user's file stays as it is. Where the file system
// takes no locks, nothing tells a live save's temporary from one a kill
// left, and every one stays: true when that is what the lock said.
//
// Only the holder of a temporary's lock ever removes it (its writer, or
// the sweep that took the lock), so between the check that the name still
// holds the file and its removal nothing else comes to the name.
bool removeIfLeftover(int folder, const char* entry)
{
    struct stat seen {};
    if (fstatat(folder, entry, &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode) || seen.st_uid != geteuid())
        return false;
    // Opened for writing (never truncated): an NFS mount keeps a flock as a
    // lock of the whole file on its server, and an exclusive one there needs
    // a descriptor open for writing; on any other it fails (EBADF), which
    // reads as a file system without locks. A leftover that refuses writing
    // (mode 0400, as a kill during a save of a read-only file leaves it) is
    // opened to read instead: where flocks are the kernel's own it is locked
    // and removed all the same; on NFS its lock fails, so it stays and the
    // save numbers its names at random, as where no locks are taken.
    constexpr int how = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = openat(folder, entry, O_WRONLY | how);
    if (fd < 0 && errno == EACCES)
        fd = openat(folder, entry, O_RDONLY | how);
    if (fd < 0)
        return false;
    struct stat opened {};
    struct stat now {};
    const KovLock lock = fstat(fd, &opened) == 0 && sameFile(opened, seen) ? kovLockExclusive(fd) : KovLock::Taken;
    if (lock == KovLock::Held && fstatat(folder, entry, &now, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(now, opened))
        unlinkat(folder, entry, 0);
    close(fd);
    return lock == KovLock::Unsupported;
}

// Removes the temporaries that earlier saves of `target` left; false when
// it met one whose lock the file system does not take, where what kills
// leave stays.
bool sweep(const std::string& target)
{
    const Parts parts = partsOf(target);
    DIR* listing = opendir(parts.folder.c_str());
    if (!listing)
        return true;
    // Removing entries by the listing's own descriptor leaves its place in
    // the listing as it is.
    const int folder = dirfd(listing);
    const size_t most = nameMax(parts.folder);
    bool locksTaken = true;
    while (const dirent* entry = readdir(listing)) {
        if (isTemporaryOf(entry->d_name, parts.leaf, most) && removeIfLeftover(folder, entry->d_name))
            locksTaken = false;
    }
    closedir(listing);
    return locksTaken;
}

// The mode a new file gets: 0666 less the umask, as the kernel states it
// (asking umask() would change it for a moment under every other thread).
// Where /proc or its "Umask:" line is missing, 0600: nothing then tells
// the umask, and no one but the user gets to read the file.
mode_t newFileMode()
{
    mode_t mask = 077;
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned int value = 0;
        while (std::fgets(line, sizeof line, status)) {
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = static_cast<mode_t>(value);
                break;
            }
        }
        std::fclose(status);
    }
    return 0666 & ~mask;
}

// How the <n> of a temporary's names is chosen: counted from 0 where a
// sweep clears what kills leave; random where nothing clears them, so that
// a run with the same pid as a killed one never meets the names it left.
enum class Numbering { Counted, Random };

// A number that no run is likely to draw again: random, or where the kernel
// gives no random bytes (too early in a boot, or refused), the time in
// nanoseconds, which differs from run to run all the same.
uint64_t unrepeatedNumber()
{
    uint64_t number = 0;
    if (getrandom(&number, sizeof number, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof number))
        return number;
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

// Tries the names of a temporary beside `target` in turn with `make`, which
// makes the thing at a name only where nothing is (false with errno set
// otherwise); a name that is taken is passed over, any other failure ends
// the search. `name` gets the name made, empty when none was.
template <typename Make>
KovTempFile makeAtFreeName(const std::string& target, Numbering numbering, std::string& name, Make&& make)
{
    const Parts parts = partsOf(target);
    const size_t most = nameMax(parts.folder);
    const long pid = getpid();
    for (int attempt = 0; attempt < KOV_TEMP_FILE_ATTEMPTS; ++attempt) {
        const uint64_t n = numbering == Numbering::Counted ? static_cast<uint64_t>(attempt) : unrepeatedNumber();
        name = temporaryName(parts, most, pid, n);
        bool made = make(name);
        while (!made && errno == EINTR)
            made = make(name);
        if (made)
            return KovTempFile::Made;
        if (errno != EEXIST) {
            name.clear();
            return KovTempFile::Failed;
        }
    }
    name.clear();
    return KovTempFile::NamesTaken;
}

} // namespace

std::string kovTempFileName(const std::string& target, int attempt)
{
    const Parts parts = partsOf(target);
    return temporaryName(parts, nameMax(parts.folder), getpid(), static_cast<uint64_t>(attempt));
}

bool kovTempFileNameFits(const std::string& target)
{
    const Parts parts = partsOf(target);
    return parts.leaf.size() <= nameMax(parts.folder);
}

void kovTempFileSweep(const std::string& target)
{
    sweep(target);
}

KovTempFile kovTempFileCreate(const std::string& target, int& fd, std::string& name)
{
    const Numbering numbering = sweep(target) ? Numbering::Counted : Numbering::Random;
    fd = -1;
    return makeAtFreeName(target, numbering, name, [&](const std::string& candidate) {
        fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        // Where the file system takes no locks the file goes on without
        // one, as saves went before there were locks: no sweep there
        // removes anything.
        if (kovLockExclusive(fd) != KovLock::Taken && holds(fd, candidate))
            return true;
        // Held by another: a sweep took the new file for a leftover between
        // its making and the lock, and removes it. Or the name no longer
        // holds it, as a sweep already has. Either way the file is left to
        // the sweep: a check here that the name still holds it, followed by
        // its removal, would leave a moment between the two in which the
        // sweep removes it and a copy of the same pid (in another PID
        // namespace) makes its own temporary at the name, which the removal
        // would then take. The sweep holds the lock, so nothing else removes
        // the file meanwhile; should the sweep stop short, its lock goes
        // with it and the next sweep removes the file. The next name is
        // tried.
        close(fd);
        fd = -1;
        errno = EEXIST;
        return false;
    });
}

KovTempFile kovTempFileLink(int fd, const std::string& target, std::string& name)
{
    // Locked before it has a name, so that no sweep ever takes it for a
    // leftover; where the file system takes no locks it goes on without
    // one (no sweep there removes anything), under random names. A link
    // never replaces what is at its new name, links included.
    const KovLock lock = kovLockExclusive(fd);
    if (lock == KovLock::Taken) {
        name.clear();
        return KovTempFile::Failed;
    }
    const std::string self = kovTempFileSelf(fd);
    const Numbering numbering = lock == KovLock::Held ? Numbering::Counted : Numbering::Random;
    return makeAtFreeName(target, numbering, name, [&](const std::string& candidate) {
        return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0;
    });
}

KovLock kovLockExclusive(int fd)
{
    int locked = flock(fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR)
        locked = flock(fd, LOCK_EX | LOCK_NB);
    if (locked == 0)
        return KovLock::Held;
    return errno == EWOULDBLOCK ? KovLock::Taken : KovLock::Unsupported;
}

std::string kovTempFileSelf(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

bool kovTempFileReadyFor(int fd, const std::string& target)
{
    struct stat st {};
    if (stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return false;
        return fchmod(fd, st.st_mode & 0777) == 0;
    }
    return fchmod(fd, newFileMode()) == 0;
}

bool kovTempFileRename(int fd, const std::string& name, const std::string& target)
{
    return holds(fd, name) && std::rename(name.c_str(), target.c_str()) == 0;
}

void kovTempFileDiscard(int fd, const std::string& name)
{
    if (!name.empty() && holds(fd, name))
        unlink(name.c_str());
}
