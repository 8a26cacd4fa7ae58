#include "base/kov/kovtempfile.h"

#include "file_system_faults.h"
#include "kov_test_support.h"
#include "stopped_calls.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The calls by which a save could remove a name or make one.
const std::vector<int> NAMING_CALLS{
    __NR_open, __NR_openat, __NR_unlink, __NR_unlinkat, __NR_rename, __NR_renameat, __NR_renameat2};

bool isFileAt(int fd, const std::string& path)
{
    struct stat opened {};
    struct stat named {};
    return fstat(fd, &opened) == 0 && lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev
        && opened.st_ino == named.st_ino;
}

// A new temporary that a sweep holds locked as it is made is the sweep's
// to remove. Once the save has seen the sweep's lock, the sweep removes the
// file and a copy of the program with the same pid (in another PID
// namespace) makes its own temporary, live, at that name, all before the
// save's next call that could remove a name or make one: the copy's
// temporary stays, and the save goes on to the next name.
TEST(KovTempFile, ACopysTemporaryAtTheNameASweepClearedStays)
{
    kovtest::TempDir temp;
    const std::string target = temp / "kept.bin";
    const std::u16string text = kovtest::inChildWith(kovtest::Faults{}, [&] {
        const std::string first = kovTempFileName(target, 0);
        enum class Step { MakingFirst, SweepHolds, CopyLive } step = Step::MakingFirst;
        int sweep = -1;
        int copy = -1;
        auto interleave = [&](const kovtest::StoppedCall& call) {
            if (step == Step::MakingFirst && call.number == __NR_flock
                && isFileAt(static_cast<int>(call.args[0]), first)) {
                sweep = open(first.c_str(), O_RDONLY | O_CLOEXEC);
                flock(sweep, LOCK_EX | LOCK_NB);
                step = Step::SweepHolds;
            } else if (step == Step::SweepHolds && call.number != __NR_flock) {
                unlink(first.c_str());
                close(sweep);
                copy = open(first.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                flock(copy, LOCK_EX | LOCK_NB);
                step = Step::CopyLive;
            }
        };
        std::vector<int> calls = NAMING_CALLS;
        calls.push_back(__NR_flock);
        return kovtest::withCallsStopped(calls, interleave, [&] {
            std::string name;
            int fd = -1;
            const KovTempFile made = kovTempFileCreate(target, fd, name);
            std::u16string outcome;
            if (step != Step::CopyLive)
                outcome += u"(the interleaving did not happen)";
            if (!isFileAt(copy, first))
                outcome += u"(the copy's temporary is gone)";
            if (made != KovTempFile::Made || name != kovTempFileName(target, 1))
                outcome += u"(not made at the next name)";
            kovTempFileDiscard(fd, name);
            close(fd);
            return outcome;
        });
    });
    EXPECT_EQ(text, u"");
    // The copy's temporary; the save's own was removed by its discard.
    EXPECT_EQ(kovtest::namesIn(temp.path()).size(), 1u);
}

// A flock as a network file system that takes locks (NFS) answers it: it
// stands for a lock of the whole file on the server, and an exclusive one
// needs a descriptor open for writing (EBADF on any other). The answering
// thread shares the saving process's descriptors.
int flockAsOnNfs(const kovtest::StoppedCall& call)
{
    const int access = fcntl(static_cast<int>(call.args[0]), F_GETFL);
    const bool exclusive = (call.args[1] & LOCK_EX) != 0;
    return exclusive && access >= 0 && (access & O_ACCMODE) == O_RDONLY ? EBADF : 0;
}

// Where locks work as on NFS, a save removes the temporary a killed save
// left and counts its own temporary's names, as where locks work locally.
TEST(KovTempFile, WhereLocksWorkAsOnNfsASaveSweepsAKilledSavesTemporary)
{
    kovtest::TempDir temp;
    const std::string target = temp / "kept.bin";
    const std::u16string text = kovtest::inChildWith(kovtest::Faults{}, [&] {
        kovtest::writeFile(target + ".2-0.tmp", kovtest::deadBytes());
        return kovtest::withCallsAnswered({__NR_flock}, flockAsOnNfs, [&] {
            std::string name;
            int fd = -1;
            const KovTempFile made = kovTempFileCreate(target, fd, name);
            std::u16string outcome;
            if (made != KovTempFile::Made || name != kovTempFileName(target, 0))
                outcome += u"(not made at the first counted name)";
            kovTempFileDiscard(fd, name);
            close(fd);
            return outcome;
        });
    });
    EXPECT_EQ(text, u"");
    EXPECT_EQ(kovtest::namesIn(temp.path()), std::vector<std::string>{});
}

} // namespace
