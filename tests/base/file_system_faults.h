#pragma once

// Saves on file systems that refuse what others give: no unnamed files
// (O_TMPFILE), no locks (a network file system whose lock manager does not
// answer, or one that has none), a full disk. A forked child has its own
// calls fail as such a file system fails them, through a filter that cannot
// be taken off again. Also the tables of such saves that every kind of save
// runs: where locks are refused, and where every name of its temporary is
// taken.

#include "base/kov/kovtempfile.h"

#include "user_things.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kovtest {

inline bool installFilter(sock_filter* code, size_t count)
{
    const sock_fprog program{static_cast<unsigned short>(count), code};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Makes this process's file systems answer as one without unnamed files
// does: an open that asks for one (O_TMPFILE) fails with EOPNOTSUPP. For
// forked children only; false where it cannot be set.
inline bool forgoUnnamedFiles()
{
#if defined(__x86_64__)
    // O_TMPFILE without the O_DIRECTORY it includes.
    constexpr uint32_t unnamed = O_TMPFILE & ~O_DIRECTORY;
    sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_open, 3, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        // openat: the flags are its third argument (their low half).
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, unnamed, 3, 2),
        // open: its second.
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, unnamed, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
    };
    return installFilter(code, sizeof code / sizeof code[0]);
#else
    return false;
#endif
}

// Makes every call `call` (a __NR_ number) of this process fail with
// `error`. For forked children only; false where it cannot be set.
inline bool failSystemCall(long call, int error)
{
#if defined(__x86_64__)
    sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(call), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<uint32_t>(error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    return installFilter(code, sizeof code / sizeof code[0]);
#else
    (void)call;
    (void)error;
    return false;
#endif
}

// What a forked child's file systems refuse.
struct Faults {
    bool noUnnamedFiles = false;
    int lockError = 0;  // every flock fails with it (0: locks work)
    int writeError = 0; // every pwrite fails with it (0: writes work)
    std::optional<rlim_t> fileSizeLimit;
};

// The ways a disk refuses a save's write, with the reason a failed save
// gives for each; the file-size limit in bytes is the caller's, below what
// its save writes.
struct DiskRefusal {
    const char* name;
    Faults faults;
    std::u16string why;
};

inline std::vector<DiskRefusal> diskRefusals(rlim_t fileSizeLimit)
{
    return {
        {"a full disk", {false, 0, ENOSPC, std::nullopt}, u"the disk is full"},
        {"a full quota", {false, 0, EDQUOT, std::nullopt}, u"the disk is full"},
        {"the file-size limit", {false, 0, 0, fileSizeLimit}, u"the file is past the file-size limit"},
    };
}

inline bool setFaults(const Faults& faults)
{
    return (!faults.noUnnamedFiles || forgoUnnamedFiles())
        && (faults.lockError == 0 || failSystemCall(__NR_flock, faults.lockError))
        && (faults.writeError == 0 || failSystemCall(__NR_pwrite64, faults.writeError));
}

// Runs body() in a forked child with `faults` in place; the text it hands
// back, or a text in parentheses telling why there is none.
template <typename Body>
std::u16string inChildWith(const Faults& faults, Body&& body)
{
    const std::vector<ChildEnd> ends = inChildren(
        1, [&](int) { return setFaults(faults) ? body() : std::u16string(u"(the faults could not be set here)"); },
        faults.fileSizeLimit);
    return ends.size() == 1 && ends[0].ok() ? ends[0].text : u"(the child failed)";
}

// What killed saves left beside a target before a save where the file
// system takes no locks: nothing tells those from a live save's
// temporaries there, so they stay.
enum class DeadBeside {
    Nothing,
    AnotherProcess, // one temporary of another process number
    EveryOwnName,   // one at every name this process's temporaries were
                    // numbered with (a program that is always the same pid)
};

// A save where the file system takes no locks: every flock fails with
// `error`, and the save goes through a named temporary or, when
// `unnamed`, through a file without a name put over the target (a
// temporary name on the way), with `dead` left beside the target first.
struct NoLockRow {
    const char* name;
    int error;
    bool unnamed;
    DeadBeside dead;
};

inline constexpr NoLockRow NO_LOCK_ROWS[] = {
    {"no lock manager answers (ENOLCK), a named temporary", ENOLCK, false, DeadBeside::Nothing},
    {"no lock manager answers (ENOLCK), an unnamed file", ENOLCK, true, DeadBeside::Nothing},
    {"no lock manager answers (ENOLCK), beside a killed save's temporary", ENOLCK, false, DeadBeside::AnotherProcess},
    {"no lock manager answers (ENOLCK), every own name held by killed saves, a named temporary", ENOLCK, false,
        DeadBeside::EveryOwnName},
    {"no lock manager answers (ENOLCK), every own name held by killed saves, an unnamed file", ENOLCK, true,
        DeadBeside::EveryOwnName},
    {"no locks at all (ENOSYS), a named temporary", ENOSYS, false, DeadBeside::Nothing},
    {"no locks at all (EOPNOTSUPP), an unnamed file", EOPNOTSUPP, true, DeadBeside::Nothing},
    {"no locks at all (EINVAL), a named temporary", EINVAL, false, DeadBeside::Nothing},
};

inline Faults faultsOf(const NoLockRow& row)
{
    return {!row.unnamed, row.error, 0, std::nullopt};
}

// The bytes of a killed save's temporary.
inline Bytes deadBytes()
{
    return {'l'};
}

// In the saving child: leaves what the row's killed saves left beside
// `target` (at this process's names, so in the child).
inline void placeDead(const NoLockRow& row, const std::string& target)
{
    std::vector<std::string> names;
    if (row.dead == DeadBeside::AnotherProcess)
        names.push_back(target + ".2-0.tmp");
    for (int attempt = 0; row.dead == DeadBeside::EveryOwnName && attempt < KOV_TEMP_FILE_ATTEMPTS; ++attempt)
        names.push_back(kovTempFileName(target, attempt));
    for (const std::string& name : names)
        writeFile(name, deadBytes());
}

// After the row's save: nothing is in `folder` but `kept` and what killed
// saves left for each of `targets` (all there still), which is then
// removed.
inline void expectOnlyTheDead(const NoLockRow& row, const std::string& folder,
    const std::vector<std::string>& kept, size_t targets)
{
    size_t dead = 0;
    for (const std::string& name : namesIn(folder)) {
        if (std::find(kept.begin(), kept.end(), name) != kept.end())
            continue;
        const std::filesystem::path path = std::filesystem::path(folder) / name;
        EXPECT_EQ(readFile(path), deadBytes()) << name;
        std::filesystem::remove(path);
        ++dead;
    }
    const size_t each = row.dead == DeadBeside::EveryOwnName ? static_cast<size_t>(KOV_TEMP_FILE_ATTEMPTS)
        : row.dead == DeadBeside::AnotherProcess           ? 1u
                                                           : 0u;
    EXPECT_EQ(dead, each * targets);
}

// How every name a save's temporary may take is taken.
enum class TakenBy {
    Fifos,  // a FIFO at each name
    Links,  // a dangling link at each name
    Holder, // each new file is held locked by another the moment it is made
};

// A save whose every temporary name is taken: it fails, saying so, and
// leaves the target and whatever took the names as they were. A new file
// that another holds locked as it is made is that other's (a sweep's) to
// remove: it stays at its name.
struct TakenNamesRow {
    const char* name;
    TakenBy by;
    bool unnamed; // through a file without a name put over the target
};

inline constexpr TakenNamesRow TAKEN_NAMES_ROWS[] = {
    {"a FIFO at every name, a named temporary", TakenBy::Fifos, false},
    {"a link at every name, an unnamed file", TakenBy::Links, true},
    {"every new file held by another as it is made, a named temporary", TakenBy::Holder, false},
};

inline Faults faultsOf(const TakenNamesRow& row)
{
    return {!row.unnamed, row.by == TakenBy::Holder ? EWOULDBLOCK : 0, 0, std::nullopt};
}

// In the saving child: takes every name that its temporaries of `target`
// may have as the row says.
inline void takeEveryName(const TakenNamesRow& row, const std::string& target)
{
    if (row.by == TakenBy::Holder)
        return;
    for (int attempt = 0; attempt < KOV_TEMP_FILE_ATTEMPTS; ++attempt) {
        const std::string name = kovTempFileName(target, attempt);
        if (row.by == TakenBy::Fifos)
            mkfifo(name.c_str(), 0600);
        else
            std::filesystem::create_symlink("never-made", name);
    }
}

// After the row's save: nothing is in `folder` but `kept` and what took
// the names (the new files another held, empty), which is then removed.
inline void expectOnlyTheTakers(const TakenNamesRow& row, const std::string& folder,
    const std::vector<std::string>& kept)
{
    size_t takers = 0;
    for (const std::string& name : namesIn(folder)) {
        if (std::find(kept.begin(), kept.end(), name) != kept.end())
            continue;
        const std::filesystem::path path = std::filesystem::path(folder) / name;
        const auto status = std::filesystem::symlink_status(path);
        switch (row.by) {
        case TakenBy::Fifos:
            EXPECT_TRUE(std::filesystem::is_fifo(status)) << name;
            break;
        case TakenBy::Links:
            EXPECT_TRUE(std::filesystem::is_symlink(status)) << name;
            break;
        case TakenBy::Holder:
            EXPECT_TRUE(std::filesystem::is_regular_file(status) && std::filesystem::is_empty(path)) << name;
            break;
        }
        std::filesystem::remove(path);
        ++takers;
    }
    EXPECT_EQ(takers, static_cast<size_t>(KOV_TEMP_FILE_ATTEMPTS));
}

} // namespace kovtest
