#pragma once

// What a hostile user leaves at the names a save writes to, and the means
// to see that a save leaves it alone: things of every kind, a guard against
// an open that would wait for ever, and runs in forked children (copies of
// the program ending at once, a save under a file-size limit).

#include "base/kov/kovtempfile.h"

#include "kov_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kovtest {

// The names in a folder, sorted.
inline std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The names beside `file` in `folder` that a save of it may write through:
// the one temporary name saves once shared, and the first two of this
// process's own, so that a save finding them taken must go on to another.
inline std::vector<std::string> temporaryNames(const std::string& folder, const std::string& file)
{
    std::vector<std::string> names{file + ".tmp"};
    for (int attempt = 0; attempt < 2; ++attempt)
        names.push_back(std::filesystem::path(kovTempFileName(folder + "/" + file, attempt)).filename().string());
    return names;
}

// Whether `name` is one that a save of this process gives a temporary
// ("<target>.<pid>-<n>.tmp"): a regular file of ours there is a leftover
// of a killed save, which the next save of that target removes.
inline bool isOwnTemporaryName(const std::string& name)
{
    const std::string pid = "." + std::to_string(getpid()) + "-";
    const size_t at = name.rfind(pid);
    if (at == std::string::npos || name.size() < 4 || name.compare(name.size() - 4, 4, ".tmp") != 0)
        return false;
    const size_t digits = at + pid.size();
    return digits < name.size() - 4
        && std::all_of(name.begin() + static_cast<std::ptrdiff_t>(digits), name.end() - 4,
            [](char c) { return c >= '0' && c <= '9'; });
}

// `names` and `more`, sorted, as namesIn gives them.
inline std::vector<std::string> sortedNames(std::vector<std::string> names, const std::vector<std::string>& more)
{
    names.insert(names.end(), more.begin(), more.end());
    std::sort(names.begin(), names.end());
    return names;
}

// Why a table of user things skipped: see UserThings::forEachRowAt.
inline constexpr const char* NO_DEVICE_ROW = "no right to make a device here: that row was left out";

enum class UserThing { File, LinkToFile, DanglingLink, Fifo, Socket, Folder, CharDevice };

struct UserThingRow {
    const char* name;
    UserThing thing;
};

// A regular file of the user's first: at a save's own target it is what
// the save replaces, so tables of the target's name start after it. The
// device is last, as the row a machine may not allow.
inline constexpr UserThingRow USER_THINGS[] = {
    {"a file of the user's", UserThing::File},
    {"a link to a file of the user's", UserThing::LinkToFile},
    {"a dangling link", UserThing::DanglingLink},
    {"a FIFO", UserThing::Fifo},
    {"a socket", UserThing::Socket},
    {"a folder", UserThing::Folder},
    {"a character device", UserThing::CharDevice},
};

// Things placed at names in a data folder, checked afterwards to be as they
// were. Links point into a folder of the user's outside the data folder:
// the file there keeps its bytes, and what a dangling link names never
// appears.
class UserThings {
public:
    UserThings() { writeFile(userFile(), userBytes()); }

    // False when the machine does not let the test make it (a device needs
    // the right to make one).
    bool place(UserThing thing, const std::string& path)
    {
        switch (thing) {
        case UserThing::File:
            writeFile(path, userBytes());
            break;
        case UserThing::LinkToFile:
            std::filesystem::create_symlink(userFile(), path);
            break;
        case UserThing::DanglingLink:
            std::filesystem::create_symlink(neverMade(), path);
            break;
        case UserThing::Fifo:
            if (mkfifo(path.c_str(), 0600) != 0)
                return false;
            break;
        case UserThing::Socket:
            if (!makeSocketFile(path))
                return false;
            break;
        case UserThing::Folder:
            std::filesystem::create_directory(path);
            break;
        case UserThing::CharDevice:
            // The null device's numbers: were anything written to it, it
            // would go nowhere.
            if (mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0)
                return false;
            break;
        }
        const bool leftover = thing == UserThing::File
            && isOwnTemporaryName(std::filesystem::path(path).filename().string());
        placed_.push_back({thing, path, leftover});
        return true;
    }

    // Places `thing` at each of `names` in `folder`; false, with nothing
    // placed, when the machine does not let the test make it.
    bool placeAll(UserThing thing, const std::string& folder, const std::vector<std::string>& names)
    {
        for (const std::string& name : names) {
            if (!place(thing, folder + "/" + name)) {
                clear();
                return false;
            }
        }
        return true;
    }

    // Runs `save` once for each row of USER_THINGS, with the row's thing
    // placed at every one of `names` in `folder`; then checks that each
    // thing is as it was (but for the leftovers, which are gone: see
    // staying) and removes them. False when a row could not be
    // made here (a device needs the right to make one): that row is left out.
    template <typename Save>
    bool forEachRowAt(const std::string& folder, const std::vector<std::string>& names, Save&& save)
    {
        bool everyRowMade = true;
        for (const UserThingRow& row : USER_THINGS) {
            SCOPED_TRACE(row.name);
            if (!placeAll(row.thing, folder, names)) {
                everyRowMade = false;
                continue;
            }
            save();
            expectUntouched();
            clear();
        }
        return everyRowMade;
    }

    // Of `names`, those where what was placed stays through a save: all
    // but a file of ours at a name of our temporaries' pattern, which is a
    // leftover of a killed save to the save that comes after it.
    std::vector<std::string> staying(const std::vector<std::string>& names) const
    {
        std::vector<std::string> kept;
        for (const std::string& name : names) {
            const bool gone = std::any_of(placed_.begin(), placed_.end(), [&](const Placed& p) {
                return p.leftover && std::filesystem::path(p.path).filename() == name;
            });
            if (!gone)
                kept.push_back(name);
        }
        return kept;
    }

    void expectUntouched() const
    {
        for (const Placed& p : placed_) {
            SCOPED_TRACE(p.path);
            const auto status = std::filesystem::symlink_status(p.path);
            if (p.leftover) {
                EXPECT_FALSE(std::filesystem::exists(status)) << "a leftover stayed";
                continue;
            }
            switch (p.thing) {
            case UserThing::File:
                EXPECT_TRUE(std::filesystem::is_regular_file(status));
                EXPECT_EQ(readFile(p.path), userBytes());
                break;
            case UserThing::LinkToFile:
                EXPECT_TRUE(std::filesystem::is_symlink(status));
                break;
            case UserThing::DanglingLink:
                EXPECT_TRUE(std::filesystem::is_symlink(status));
                break;
            case UserThing::Fifo:
                EXPECT_TRUE(std::filesystem::is_fifo(status));
                break;
            case UserThing::Socket:
                EXPECT_TRUE(std::filesystem::is_socket(status));
                break;
            case UserThing::Folder:
                EXPECT_TRUE(std::filesystem::is_directory(status));
                EXPECT_TRUE(std::filesystem::is_directory(status) && std::filesystem::is_empty(p.path));
                break;
            case UserThing::CharDevice:
                EXPECT_TRUE(std::filesystem::is_character_file(status));
                break;
            }
        }
        expectOutsideUntouched();
    }

    // The file the links name keeps its bytes and nothing else appears
    // beside it.
    void expectOutsideUntouched() const
    {
        EXPECT_EQ(readFile(userFile()), userBytes());
        EXPECT_EQ(namesIn(outside_.path()), std::vector<std::string>{"user-file"});
    }

    // Removes what was placed, for the next row.
    void clear()
    {
        for (const Placed& p : placed_) {
            std::error_code ignored;
            std::filesystem::remove_all(p.path, ignored);
        }
        placed_.clear();
    }

private:
    struct Placed {
        UserThing thing;
        std::string path;
        bool leftover; // a file of ours at a temporary's name: a save removes it
    };

    std::string userFile() const { return outside_ / "user-file"; }
    std::string neverMade() const { return outside_ / "never-made"; }
    static Bytes userBytes() { return {'m', 'i', 'n', 'e'}; }

    TempDir outside_;
    std::vector<Placed> placed_;
};

// Interrupts a call that blocks for longer than a few seconds (a timer whose
// handler does not restart calls): an open that would wait for ever on a
// FIFO fails instead of hanging the test, and fired() tells that it had to.
class HangGuard {
public:
    HangGuard()
    {
        fired() = false;
        struct sigaction action {};
        action.sa_handler = [](int) { fired() = true; };
        sigaction(SIGALRM, &action, &previous_);
        const itimerval timer{{0, 0}, {3, 0}};
        setitimer(ITIMER_REAL, &timer, nullptr);
    }
    ~HangGuard()
    {
        const itimerval off{};
        setitimer(ITIMER_REAL, &off, nullptr);
        sigaction(SIGALRM, &previous_, nullptr);
    }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

    static std::atomic<bool>& fired()
    {
        static std::atomic<bool> flag{false};
        return flag;
    }

private:
    struct sigaction previous_ {};
};

// How a forked child ended and the text it handed back.
struct ChildEnd {
    bool exited = false; // false: ended by a signal
    int code = 0;        // the exit code, or the signal
    std::u16string text;

    bool ok() const { return exited && code == 0; }
};

// Runs body(index) in `count` forked children that start together (each
// waits for the others to be forked), each under a file-size limit when one
// is given; body returns the text the child hands back. The children leave
// by _exit, so nothing of the test program's own shut-down runs in them.
template <typename Body>
std::vector<ChildEnd> inChildren(int count, Body&& body, std::optional<rlim_t> fileSizeLimit = std::nullopt)
{
    int gate[2];
    if (pipe(gate) != 0)
        return {};
    std::vector<std::pair<pid_t, int>> children;
    for (int i = 0; i < count; ++i) {
        int out[2];
        if (pipe(out) != 0)
            break;
        const pid_t pid = fork();
        if (pid == 0) {
            close(gate[1]);
            close(out[0]);
            char go;
            while (read(gate[0], &go, 1) < 0 && errno == EINTR) {
            }
            if (fileSizeLimit) {
                const rlimit limit{*fileSizeLimit, *fileSizeLimit};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            int code = 0;
            std::u16string text;
            try {
                text = body(i);
            } catch (...) {
                code = 2;
            }
            const auto* bytes = reinterpret_cast<const char*>(text.data());
            size_t done = 0;
            while (done < text.size() * 2) {
                const ssize_t n = write(out[1], bytes + done, text.size() * 2 - done);
                if (n <= 0)
                    break;
                done += static_cast<size_t>(n);
            }
            _exit(code);
        }
        close(out[1]);
        if (pid < 0) {
            close(out[0]);
            break;
        }
        children.emplace_back(pid, out[0]);
    }
    close(gate[0]);
    close(gate[1]);
    std::vector<ChildEnd> ends;
    for (const auto& [pid, from] : children) {
        ChildEnd end;
        std::string bytes;
        char chunk[4096];
        for (;;) {
            const ssize_t n = read(from, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            bytes.append(chunk, static_cast<size_t>(n));
        }
        close(from);
        end.text.resize(bytes.size() / 2);
        std::memcpy(end.text.data(), bytes.data(), end.text.size() * 2);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        end.exited = WIFEXITED(status);
        end.code = end.exited ? WEXITSTATUS(status) : WTERMSIG(status);
        ends.push_back(std::move(end));
    }
    return ends;
}

} // namespace kovtest
