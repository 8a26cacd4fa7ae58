#include "base/kov/kovbase.h"
#include "base/kov/kovfile.h"
#include "base/kov/kovmodule.h"
#include "base/kov/kovmsw.h"
#include "base/kov/kovpath.h"
#include "base/kov/kovreport.h"
#include "base/kov/kovutf8.h"

#include "file_system_faults.h"
#include "kov_test_support.h"
#include "report_lock_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using kovtest::Bytes;

struct Shown {
    std::u16string caption;
    std::u16string body;
    bool operator==(const Shown&) const = default;
};
std::vector<Shown> shown;
std::vector<std::string> platformCalls;

int32_t captureBox(void*, const char16_t* caption, const char16_t* body, uint32_t)
{
    shown.push_back({caption, body});
    return KOV_MSW_ANSWER_OK;
}

void throwOnFatal(int32_t level)
{
    if (level == KOV_REPORT_ERROR)
        throw std::runtime_error("fatal");
}

// How a copy's log starts: settled at once at its place; early, never to
// be settled (a start that ends before its data folder is known); or early,
// and then moved to the application subdirectory "game" and settled there.
enum class LogStart { Settled, Early, MovedToGame };

// A copy of the program, forked, on file systems that take no locks (every
// flock fails with ENOLCK): it starts its log as `start` says, logging
// `first` before any move; once let go on by finish(), it logs `last`
// (unless null) and ends its run.
class CopyWithoutLocks {
public:
    CopyWithoutLocks(const char16_t* first, const char16_t* last, LogStart start = LogStart::Settled)
    {
        if (pipe(started_) != 0 || pipe(goOn_) != 0)
            return;
        pid_ = fork();
        if (pid_ != 0)
            return;
        const bool faulted = kovtest::setFaults({false, ENOLCK, 0, std::nullopt});
        if (start == LogStart::Settled)
            _kovMswInit();
        else
            _kovMswLogOpen();
        kovReport(KOV_REPORT_MESSAGE, first);
        if (start == LogStart::MovedToGame) {
            kovFileSetAppDir(u"game");
            _kovMswInit();
        }
        char word = 0;
        while (write(started_[1], &word, 1) < 0 && errno == EINTR) {
        }
        while (read(goOn_[0], &word, 1) < 0 && errno == EINTR) {
        }
        if (last)
            kovReport(KOV_REPORT_MESSAGE, last);
        _kovMswTerm();
        _exit(faulted ? 0 : 3);
    }
    ~CopyWithoutLocks()
    {
        if (pid_ > 0)
            finish();
        for (int end : {started_[0], started_[1], goOn_[0], goOn_[1]}) {
            if (end >= 0)
                close(end);
        }
    }
    CopyWithoutLocks(const CopyWithoutLocks&) = delete;
    CopyWithoutLocks& operator=(const CopyWithoutLocks&) = delete;

    // Waits until it has logged `first`; whether it did.
    bool started()
    {
        char word = 1;
        while (pid_ > 0 && !startedSeen_) {
            const ssize_t got = read(started_[0], &word, 1);
            if (got < 0 && errno == EINTR)
                continue;
            startedSeen_ = got == 1;
            break;
        }
        return startedSeen_;
    }
    // Lets it end; whether it ended well, with the faults in place.
    bool finish()
    {
        if (pid_ <= 0)
            return false;
        started();
        char word = 0;
        while (write(goOn_[1], &word, 1) < 0 && errno == EINTR) {
        }
        int status = 0;
        const bool ended = waitpid(pid_, &status, 0) == pid_;
        pid_ = -1;
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    int started_[2] = {-1, -1};
    int goOn_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool startedSeen_ = false;
};

class KovMsw : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.set("XDG_DATA_HOME", temp / "data");
        env.set("XDG_CONFIG_HOME", temp / "config");
        shown.clear();
        platformCalls.clear();
        kovBaseInit();
        // The level the platform starts from, whatever an earlier test's ini set.
        kovLogLevel = KOV_REPORT_MESSAGE;
        kovReportSetHook(throwOnFatal);
        kovMswSetMessageBox(captureBox);
    }
    void TearDown() override
    {
        _kovMswTerm();
        kovMswSetMessageBox(nullptr);
        kovMswSetPlatform(nullptr);
        kovReportSetHook(nullptr);
        kovBaseTerm();
    }

    std::string program() const { return kovModuleFileName(); }
    std::string logPath() const { return temp / ("data/" + program() + ".log"); }
    void writeIni(const std::string& text)
    {
        kovtest::writeFile(temp / ("data/" + program() + ".ini"), Bytes(text.begin(), text.end()));
    }
    std::string logText() const
    {
        const Bytes bytes = kovtest::readFile(logPath());
        return std::string(bytes.begin(), bytes.end());
    }

    // The note of a log whose folder takes no locks, as its line.
    static std::string noLocksNote(const std::string& folder)
    {
        return "[Mes] Message: [kovLog] the folder \"" + folder
            + "\" takes no locks: every run there adds its lines to the end of the log \"" + kovModuleFileName()
            + ".log\" without emptying it, beside those of copies running at once, and one that finds it past 1 MiB "
              "first moves it to \"" + kovModuleFileName()
            + ".old.log\"; saves there leave what killed saves left\r\n";
    }

    kovtest::TempDir temp;
    kovtest::ScopedEnv env;
};

TEST_F(KovMsw, LogGetsOneLinePerReportUpToTheLevel)
{
    _kovMswInit();
    EXPECT_EQ(kovLogLevel.load(), KOV_REPORT_MESSAGE);
    EXPECT_THROW(kovReport(KOV_REPORT_ERROR, u"Error: [%s] broke", "Tag"), std::runtime_error);
    kovReport(KOV_REPORT_WARNING, u"careful");
    kovReport(KOV_REPORT_MESSAGE, u"two\nlines\r\nend");
    kovReport(KOV_REPORT_INFORMATION, u"hidden");
    kovReport(KOV_REPORT_DEBUG, u"hidden too");
    kovLogLevel = KOV_REPORT_DEBUG;
    kovReport(KOV_REPORT_INFORMATION, u"info \u3042");
    kovReport(KOV_REPORT_DEBUG, u"debug");
    _kovMswTerm();
    EXPECT_EQ(logText(), "\xEF\xBB\xBF"
                         "[Err] Error: [Tag] broke\r\n"
                         "[Warn] careful\r\n"
                         "[Mes] two\r\nlines\r\nend\r\n"
                         "[Info] info \xE3\x81\x82\r\n"
                         "[Debug] debug\r\n");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, u"[Err] ");
    EXPECT_EQ(shown[0].body, u"Error: [Tag] broke");
    EXPECT_EQ(shown[1].caption, u"[Warn] ");
}

TEST_F(KovMsw, LongReportsAreWrittenWhole)
{
    _kovMswInit();
    const std::u16string text(400, u'z');
    kovReportText(KOV_REPORT_MESSAGE, text.c_str());
    _kovMswTerm();
    EXPECT_EQ(logText(), "\xEF\xBB\xBF[Mes] " + std::string(400, 'z') + "\r\n");
}

TEST_F(KovMsw, IniSectionDebugSetsLevelFileAndFlush)
{
    writeIni("[DEBUG]\r\nLevel=WARNING\r\nfileFlush=1\r\n");
    _kovMswInit();
    EXPECT_EQ(kovLogLevel.load(), KOV_REPORT_WARNING);
    kovReport(KOV_REPORT_WARNING, u"now");
    kovReport(KOV_REPORT_MESSAGE, u"filtered");
    // Flushed after every line: on disk before the log is closed.
    EXPECT_EQ(logText(), "\xEF\xBB\xBF[Warn] now\r\n");
    _kovMswTerm();
}

TEST_F(KovMsw, EveryLineIsOnDiskAsSoonAsItIsReported)
{
    _kovMswInit();
    kovReport(KOV_REPORT_MESSAGE, u"first");
    EXPECT_EQ(logText(), "\xEF\xBB\xBF[Mes] first\r\n");
    EXPECT_THROW(kovReport(KOV_REPORT_ERROR, u"Error: [%s] last words", "Tag"), std::runtime_error);
    EXPECT_EQ(logText(), "\xEF\xBB\xBF[Mes] first\r\n[Err] Error: [Tag] last words\r\n");
}

// The log opened before the application subdirectory is known moves there
// with its lines once the platform starts, and leaves nothing behind.
TEST_F(KovMsw, AnEarlyLogMovesWithItsLinesToTheApplicationDirectory)
{
    _kovMswLogOpen();
    kovReport(KOV_REPORT_MESSAGE, u"before");
    EXPECT_EQ(logText(), "\xEF\xBB\xBF[Mes] before\r\n");
    kovFileSetAppDir(u"game");
    _kovMswInit();
    kovReport(KOV_REPORT_MESSAGE, u"after");
    kovFileSetAppDir(nullptr);
    EXPECT_TRUE(kovtest::readFile(logPath()).empty());
    const Bytes moved = kovtest::readFile(temp / ("data/game/" + program() + ".log"));
    EXPECT_EQ(std::string(moved.begin(), moved.end()), "\xEF\xBB\xBF[Mes] before\r\n[Mes] after\r\n");
}

// Where the application directory cannot take the log (read-only; here a
// folder stands in its place), the early log stays with every line.
TEST_F(KovMsw, AnEarlyLogStaysWhereTheApplicationDirectoryCannotTakeIt)
{
    std::filesystem::create_directories(temp / ("data/game/" + program() + ".log"));
    _kovMswLogOpen();
    kovReport(KOV_REPORT_MESSAGE, u"before");
    kovFileSetAppDir(u"game");
    _kovMswInit();
    kovReport(KOV_REPORT_MESSAGE, u"after");
    kovFileSetAppDir(nullptr);
    _kovMswTerm();
    const std::string warning = "Warning: [kovLog] the log \"" + temp / ("data/game/" + program() + ".log")
        + "\" is not a regular file; the log stays at \"" + logPath() + "\"";
    EXPECT_EQ(logText(), "\xEF\xBB\xBF[Mes] before\r\n[Warn] " + warning + "\r\n[Mes] after\r\n");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].body, kovtest::widen(warning));
    EXPECT_FALSE(_kovMswLogLostLines());
}

// A log that takes no lines is told once, in a box naming it, and the run
// says that it lost lines: a folder or a pipe in its place (nothing is
// logged; the thing is left as it is), or a full disk (every write fails).
TEST_F(KovMsw, ALogThatTakesNoLinesIsToldOnceAndTheLinesAreLost)
{
    struct Case {
        const char* what;
        void (*make)(const std::string& path);
        std::string warning;
    };
    const std::string log = logPath();
    const Case cases[] = {
        {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); },
            "the log \"" + log + "\" is not a regular file; nothing of this run is logged"},
        {"a pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
            "the log \"" + log + "\" is not a regular file; nothing of this run is logged"},
        {"a full disk", [](const std::string& path) { std::filesystem::create_symlink("/dev/full", path); },
            "a line could not be written to the log \"" + log + "\"; this run's log is incomplete"},
    };
    std::filesystem::create_directories(temp / "data");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shown.clear();
        std::filesystem::remove_all(log);
        c.make(log);
        const auto kind = std::filesystem::symlink_status(log).type();
        _kovMswLogOpen();
        kovReport(KOV_REPORT_MESSAGE, u"one");
        _kovMswInit();
        kovReport(KOV_REPORT_MESSAGE, u"two");
        kovReport(KOV_REPORT_MESSAGE, u"three");
        _kovMswTerm();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, u"[Warn] ");
        EXPECT_EQ(shown[0].body, kovtest::widen("Warning: [kovLog] " + c.warning));
        EXPECT_TRUE(_kovMswLogLostLines());
        EXPECT_EQ(std::filesystem::symlink_status(log).type(), kind);
    }
    // The next run starts with nothing lost.
    std::filesystem::remove(log);
    _kovMswLogOpen();
    EXPECT_FALSE(_kovMswLogLostLines());
    kovReport(KOV_REPORT_MESSAGE, u"fine");
    _kovMswTerm();
    EXPECT_FALSE(_kovMswLogLostLines());
    EXPECT_EQ(logText(), "\xEF\xBB\xBF[Mes] fine\r\n");
}

// A data folder far longer than 260 bytes holds its log and ini whole, and
// nothing is written beside it under a cut name.
TEST_F(KovMsw, ALongDataFolderKeepsItsLogAndIniWhole)
{
    std::string folder = temp / "data";
    for (char part = 'a'; folder.size() <= 400; ++part)
        folder += "/" + std::string(60, part);
    std::filesystem::create_directories(folder);
    env.set("XDG_DATA_HOME", folder);
    const std::string ini = folder + "/" + program() + ".ini";
    const std::string settings = "[debug]\nlevel=error\n";
    kovtest::writeFile(ini, Bytes(settings.begin(), settings.end()));
    EXPECT_EQ(_kovMswConfigGetIniPath(), kovtest::widen(ini));
    _kovMswLogOpen();
    kovReport(KOV_REPORT_MESSAGE, u"early");
    _kovMswInit();
    EXPECT_EQ(kovLogLevel.load(), KOV_REPORT_ERROR);
    EXPECT_THROW(kovReport(KOV_REPORT_ERROR, u"late"), std::runtime_error);
    _kovMswTerm();
    const Bytes log = kovtest::readFile(folder + "/" + program() + ".log");
    EXPECT_EQ(std::string(log.begin(), log.end()), "\xEF\xBB\xBF[Mes] early\r\n[Err] late\r\n");
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.path()))
        files += entry.is_directory() ? 0 : 1;
    EXPECT_EQ(files, 2u);
}

TEST_F(KovMsw, AnEarlyLogIsClosedAtTheEndEvenWhenThePlatformNeverStarted)
{
    _kovMswLogOpen();
    EXPECT_THROW(kovReport(KOV_REPORT_ERROR, u"no archive"), std::runtime_error);
    _kovMswTerm();
    EXPECT_EQ(_kovMswLogFile(), nullptr);
    EXPECT_EQ(logText(), "\xEF\xBB\xBF[Err] no archive\r\n");
}

TEST_F(KovMsw, UnknownLevelKeepsTheDefaultAndFileZeroDisablesTheLog)
{
    writeIni("[debug]\r\nlevel=loud\r\nfile=0\r\n");
    _kovMswInit();
    EXPECT_EQ(kovLogLevel.load(), KOV_REPORT_MESSAGE);
    EXPECT_EQ(_kovMswLogFile(), nullptr);
    kovReport(KOV_REPORT_WARNING, u"box only");
    EXPECT_EQ(shown.size(), 1u);
    _kovMswTerm();
    EXPECT_TRUE(kovtest::readFile(logPath()).empty());
}

TEST_F(KovMsw, ThrowingHookLeavesReportAndFileLocksFree)
{
    _kovMswInit();
    EXPECT_THROW(kovReport(KOV_REPORT_ERROR, u"fatal"), std::runtime_error);
    bool reportFree = false;
    bool fileFree = false;
    std::thread other([&] {
        reportFree = kovSpinTryLock(&kovReportLock()) == KOV_OK;
        if (reportFree)
            kovSpinUnlock(&kovReportLock());
        KovFileLockGuard hold;
        fileFree = true;
    });
    other.join();
    EXPECT_TRUE(reportFree);
    EXPECT_TRUE(fileFree);
}

// A box waits for its answer, while other threads' lines and a lost
// display's end need the report lock: every box, of a report, of a line
// the log could not take and of a question, is shown with the lock free.
std::vector<bool> lockFreeAtBox;

int32_t lockCheckingBox(void*, const char16_t*, const char16_t*, uint32_t)
{
    lockFreeAtBox.push_back(kovtest::reportLockFreeElsewhere());
    return KOV_MSW_ANSWER_OK;
}

TEST_F(KovMsw, EveryBoxIsShownWithTheReportLockFree)
{
    std::filesystem::create_directories(temp / "data");
    std::filesystem::create_symlink("/dev/full", logPath());
    lockFreeAtBox.clear();
    kovMswSetMessageBox(lockCheckingBox);
    _kovMswLogOpen();
    kovReport(KOV_REPORT_WARNING, u"Warning: [%s] a report's box", "test");
    kovMswAskMessageBox(nullptr, u"Question", u"a box of its own", KOV_MSW_BOX_YESNO);
    EXPECT_EQ(lockFreeAtBox, (std::vector<bool>{true, true, true}));
}

// While the program keeps error boxes, an error report's box (a caught
// error's too) waits for the kept boxes to be shown, in order with the boxes
// other modules kept; its log line is written at once, and a warning's box
// is shown at once. Each kept box is shown once. A module that forgets its
// boxes takes back only its own; nothing takes back a report's.
TEST_F(KovMsw, AnErrorsBoxWaitsWhileErrorBoxesAreKept)
{
    static const char engine = 0;
    static const char ended = 0;
    _kovMswInit();
    kovMswSetKeepingErrorBoxes(true);
    EXPECT_THROW(kovReport(KOV_REPORT_ERROR, u"Error: [%s] first", "Tag"), std::runtime_error);
    kovMswKeepBox(&engine, [] { kovMswShowMessageBox(u"Code", u"second"); });
    kovMswKeepBox(&ended, [] { kovMswShowMessageBox(u"Code", u"forgotten"); });
    kovReport(KOV_REPORT_WARNING, u"Warning: now");
    kovReportCaughtError(u"Error: [%s] third", "Tag");
    kovMswForgetKeptBoxes(&ended);
    kovMswForgetKeptBoxes(nullptr);
    EXPECT_EQ(logText(), "\xEF\xBB\xBF[Err] Error: [Tag] first\r\n[Warn] Warning: now\r\n[Err] Error: [Tag] third\r\n");
    const Shown warning{u"[Warn] ", u"Warning: now"};
    EXPECT_EQ(shown, std::vector<Shown>{warning});
    kovMswShowKeptBoxes();
    const std::vector<Shown> all{
        warning, {u"[Err] ", u"Error: [Tag] first"}, {u"Code", u"second"}, {u"[Err] ", u"Error: [Tag] third"}};
    EXPECT_EQ(shown, all);
    kovMswShowKeptBoxes();
    _kovMswTerm();
    EXPECT_EQ(shown, all);
}

// The box of a line the log could not take is not an error's: it is shown
// at once, while the box of the error whose line was lost waits.
TEST_F(KovMsw, ALostLinesBoxIsShownAtOnceWhileErrorBoxesAreKept)
{
    std::filesystem::create_directories(temp / "data");
    std::filesystem::create_symlink("/dev/full", logPath());
    _kovMswLogOpen();
    kovMswSetKeepingErrorBoxes(true);
    EXPECT_THROW(kovReport(KOV_REPORT_ERROR, u"Error: lost"), std::runtime_error);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, u"[Warn] ");
    kovMswShowKeptBoxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], (Shown{u"[Err] ", u"Error: lost"}));
}

// The end of the platform, which runs at exit too, shows what a run left
// kept and stops keeping: a box shown after it is shown at once.
TEST_F(KovMsw, ThePlatformsEndShowsTheKeptBoxesAndStopsKeeping)
{
    _kovMswInit();
    kovMswSetKeepingErrorBoxes(true);
    EXPECT_THROW(kovReport(KOV_REPORT_ERROR, u"Error: kept"), std::runtime_error);
    EXPECT_TRUE(shown.empty());
    _kovMswTerm();
    EXPECT_EQ(shown, (std::vector<Shown>{{u"[Err] ", u"Error: kept"}}));
    EXPECT_FALSE(kovMswIsKeepingErrorBoxes());
}

// A way out taken inside a kept box (a lost display's end shows the rest
// as lines, then ends the process without coming back) shows the boxes
// after it, and none twice.
std::vector<std::string> keptShown;

TEST(KovMswKeptBoxes, AWayOutInsideABoxShowsTheRestOnce)
{
    keptShown.clear();
    kovMswKeepBox(nullptr, [] {
        keptShown.push_back("first");
        kovMswShowKeptBoxes();
        throw std::runtime_error("the process ends here");
    });
    kovMswKeepBox(nullptr, [] { keptShown.push_back("second"); });
    kovMswKeepBox(nullptr, [] { keptShown.push_back("third"); });
    EXPECT_THROW(kovMswShowKeptBoxes(), std::runtime_error);
    kovMswShowKeptBoxes();
    EXPECT_EQ(keptShown, (std::vector<std::string>{"first", "second", "third"}));
}

// A worker's error keeps its box as the main thread's do, and nothing kept
// by threads at once is lost or shown twice.
TEST_F(KovMsw, BoxesKeptByManyThreadsAreEachShownOnce)
{
    static std::atomic<int> shownCount{0};
    shownCount = 0;
    _kovMswInit();
    kovMswSetKeepingErrorBoxes(true);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int n = 0; n < 50; ++n)
                kovMswKeepBox(nullptr, [] { ++shownCount; });
        });
    }
    std::thread worker([] { EXPECT_THROW(kovReport(KOV_REPORT_ERROR, u"Error: worker"), std::runtime_error); });
    kovMswShowKeptBoxes();
    for (std::thread& thread : threads)
        thread.join();
    worker.join();
    kovMswShowKeptBoxes();
    EXPECT_EQ(shownCount.load(), 200);
    EXPECT_EQ(shown, (std::vector<Shown>{{u"[Err] ", u"Error: worker"}}));
}

TEST_F(KovMsw, PlatformStepsRunOnceInOrderAndTermsAreIdempotent)
{
    static const KOVRA_MSW_PLATFORM platform{[] { platformCalls.push_back("init"); },
        [] { platformCalls.push_back("term"); }};
    kovMswSetPlatform(&platform);
    EXPECT_EQ(kovMswGetPlatform(), &platform);
    _kovMswTerm(); // before init: nothing
    _kovMswInit();
    _kovMswInit();
    _kovMswTerm();
    _kovMswTerm();
    EXPECT_EQ(platformCalls, (std::vector<std::string>{"init", "term"}));
    kovBaseTerm();
    kovBaseTerm();
    kovBaseInit();
}

// Without a display a box is one line "caption: text" on standard error. The
// box of a report leaves the log to the report's own line; any other box
// (a note of the launcher, say) is kept in the log too. Each once.
TEST_F(KovMsw, BoxesWithoutADisplayReachStandardErrorAndTheLogOnce)
{
    kovMswSetMessageBox(nullptr);
    _kovMswInit();
    testing::internal::CaptureStderr();
    EXPECT_THROW(kovReport(KOV_REPORT_ERROR, u"Error: [%s] broke", "Tag"), std::runtime_error);
    EXPECT_EQ(kovMswAskMessageBox(nullptr, u"Controller setting", u"前回使用したコントローラが見つかりませんでした。", 0x40),
        KOV_MSW_ANSWER_OK);
    const std::string err = testing::internal::GetCapturedStderr();
    _kovMswTerm();
    const std::string note = kovUtf16ToUtf8(u"前回使用したコントローラが見つかりませんでした。");
    EXPECT_EQ(err, "[Err]: Error: [Tag] broke\nController setting: " + note + "\n");
    EXPECT_EQ(logText(), "\xEF\xBB\xBF[Err] Error: [Tag] broke\r\n[Mes] Controller setting: " + note + "\r\n");
}

// With a display the installed box shows every box; the log still holds
// each box's text once: a report's by the report's own line, any other box
// (the launcher's note of a pad that is not attached) by a line of its own.
TEST_F(KovMsw, BoxesOfTheInstalledBoxReachTheLogOnce)
{
    _kovMswInit();
    kovReport(KOV_REPORT_WARNING, u"Warning: [%s] careful", "Tag");
    EXPECT_EQ(kovMswAskMessageBox(nullptr, u"Controller setting", u"前回使用したコントローラが見つかりませんでした。", 0x40),
        KOV_MSW_ANSWER_OK);
    _kovMswTerm();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].body, u"前回使用したコントローラが見つかりませんでした。");
    const std::string note = kovUtf16ToUtf8(u"前回使用したコントローラが見つかりませんでした。");
    EXPECT_EQ(logText(), "\xEF\xBB\xBF[Warn] Warning: [Tag] careful\r\n[Mes] Controller setting: " + note + "\r\n");
}

// A box shown while no log is in use (the log was never opened, or is
// closed again) is not kept for the next log.
TEST_F(KovMsw, ABoxShownWhileNoLogIsInUseIsNotWrittenIntoTheNextOne)
{
    kovMswSetMessageBox(nullptr);
    testing::internal::CaptureStderr();
    kovMswAskMessageBox(nullptr, u"Controller setting", u"before", 0x40);
    testing::internal::GetCapturedStderr();
    _kovMswInit();
    kovReport(KOV_REPORT_MESSAGE, u"first");
    _kovMswTerm();
    EXPECT_EQ(logText(), "\xEF\xBB\xBF[Mes] first\r\n");
}

// Two copies of the program at once share the log's place: the second
// writes a log of its own and leaves the first one's whole; once both
// ended, the next start takes the first log again.
TEST_F(KovMsw, ASecondCopyWritesItsOwnLogAndLeavesTheFirstOnesWhole)
{
    _kovMswInit();
    kovReport(KOV_REPORT_MESSAGE, u"first");
    const pid_t second = fork();
    ASSERT_GE(second, 0);
    if (second == 0) {
        // A copy of its own: what it inherited of this one is let go first.
        _kovMswLogClose();
        _kovMswLogOpen();
        kovReport(KOV_REPORT_MESSAGE, u"second");
        _kovMswLogClose();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(second, &status, 0), second);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    kovReport(KOV_REPORT_MESSAGE, u"first again");
    _kovMswTerm();
    EXPECT_EQ(logText(), "\xEF\xBB\xBF[Mes] first\r\n[Mes] first again\r\n");
    const Bytes own = kovtest::readFile(temp / ("data/" + program() + ".2.log"));
    EXPECT_EQ(std::string(own.begin(), own.end()), "\xEF\xBB\xBF[Mes] second\r\n");

    _kovMswLogOpen();
    kovReport(KOV_REPORT_MESSAGE, u"next start");
    _kovMswLogClose();
    EXPECT_EQ(logText(), "\xEF\xBB\xBF[Mes] next start\r\n");
}

// Where the log's folder takes no locks, the log is written at its place
// all the same (not as another copy's next one), and says so once, naming
// the folder it settles in, though it is opened twice. The early log,
// holding only this run's lines, goes once they are at the new place.
TEST_F(KovMsw, ALogInAFolderThatTakesNoLocksIsWrittenAndSaysSoOnce)
{
    const std::u16string text = kovtest::inChildWith(kovtest::Faults{false, ENOLCK, 0, std::nullopt}, [&] {
        _kovMswLogOpen();
        kovReport(KOV_REPORT_MESSAGE, u"before");
        kovFileSetAppDir(u"game");
        _kovMswInit();
        kovReport(KOV_REPORT_MESSAGE, u"after");
        kovFileSetAppDir(nullptr);
        _kovMswTerm();
        return std::u16string();
    });
    EXPECT_EQ(text, u"");
    const Bytes moved = kovtest::readFile(temp / ("data/game/" + program() + ".log"));
    EXPECT_EQ(std::string(moved.begin(), moved.end()),
        "\xEF\xBB\xBF[Mes] before\r\n" + noLocksNote(temp / "data/game") + "[Mes] after\r\n");
    EXPECT_EQ(kovtest::namesIn(temp / "data/game"), std::vector<std::string>{program() + ".log"});
    EXPECT_EQ(kovtest::namesIn(temp / "data"), std::vector<std::string>{"game"});
}

// Where the log's folder takes no locks, copies of the program running at
// once add their lines to the end of one log and none empties it: every
// copy's lines are kept whole, in the order they were written.
TEST_F(KovMsw, CopiesAtOnceInAFolderThatTakesNoLocksKeepEveryLine)
{
    CopyWithoutLocks first(u"first", u"first again");
    ASSERT_TRUE(first.started());
    CopyWithoutLocks second(u"second", nullptr);
    EXPECT_TRUE(second.finish());
    EXPECT_TRUE(first.finish());
    const std::string note = noLocksNote(temp / "data");
    EXPECT_EQ(logText(),
        "\xEF\xBB\xBF" + note + "[Mes] first\r\n" + note + "[Mes] second\r\n[Mes] first again\r\n");
    EXPECT_EQ(kovtest::namesIn(temp / "data"), std::vector<std::string>{program() + ".log"});
}

// A copy whose log moves on leaves the early log where other copies added
// lines to it: only one that holds nothing but the moving copy's lines goes.
TEST_F(KovMsw, AnEarlySharedLogStaysWhenACopysLogMovesOnFromIt)
{
    CopyWithoutLocks first(u"first", u"first again", LogStart::Early);
    ASSERT_TRUE(first.started());
    CopyWithoutLocks second(u"second", nullptr, LogStart::MovedToGame);
    EXPECT_TRUE(second.finish());
    EXPECT_TRUE(first.finish());
    EXPECT_EQ(logText(), "\xEF\xBB\xBF[Mes] first\r\n[Mes] second\r\n[Mes] first again\r\n");
    const Bytes moved = kovtest::readFile(temp / ("data/game/" + program() + ".log"));
    EXPECT_EQ(std::string(moved.begin(), moved.end()),
        "\xEF\xBB\xBF[Mes] second\r\n" + noLocksNote(temp / "data/game"));
}

// A run that finds the shared log past 1 MiB moves it aside whole before it
// writes: the next run never finds it longer. A copy still writing the
// moved log goes on there, losing none of its lines.
TEST_F(KovMsw, ASharedLogPastItsBoundIsMovedAsideWithTheLinesOfCopiesWritingIt)
{
    std::filesystem::create_directories(temp / "data");
    const std::string earlier = "\xEF\xBB\xBF" + std::string((1u << 20) - 6, 'x') + "\r\n";
    kovtest::writeFile(logPath(), Bytes(earlier.begin(), earlier.end()));
    CopyWithoutLocks first(u"first", u"first again");
    ASSERT_TRUE(first.started());
    CopyWithoutLocks second(u"second", nullptr);
    EXPECT_TRUE(second.finish());
    EXPECT_TRUE(first.finish());
    const std::string note = noLocksNote(temp / "data");
    // The earlier lines whole (compared apart, not to print a mebibyte),
    // then the first copy's.
    const Bytes aside = kovtest::readFile(temp / ("data/" + program() + ".old.log"));
    const std::string old(aside.begin(), aside.end());
    EXPECT_TRUE(old.starts_with(earlier));
    EXPECT_EQ(old.substr(std::min(old.size(), earlier.size())), note + "[Mes] first\r\n[Mes] first again\r\n");
    EXPECT_EQ(logText(), "\xEF\xBB\xBF" + note + "[Mes] second\r\n");
    EXPECT_EQ(kovtest::namesIn(temp / "data"),
        (std::vector<std::string>{program() + ".log", program() + ".old.log"}));
}

TEST_F(KovMsw, AppDataPathsAreNamedAfterTheProgram)
{
    char16_t path[KOV_MSW_PATH_CAPACITY];
    _kovMswGetAppDataPath(path, u"log");
    EXPECT_EQ(std::u16string(path), u"//<localappdata>/" + kovtest::widen(program()) + u".log");
    EXPECT_EQ(_kovMswConfigGetIniPath(), kovtest::widen(temp / ("data/" + program() + ".ini")));
}

// The default hook ends the process with exit(1): the exit handlers show
// the boxes kept so far.
TEST(KovMswDeathTest, TheDefaultHooksExitShowsTheKeptBoxes)
{
    kovtest::TempDir temp;
    kovtest::ScopedEnv env;
    env.set("XDG_DATA_HOME", temp / "data");
    env.set("XDG_CONFIG_HOME", temp / "config");
    EXPECT_EXIT(
        {
            kovBaseInit();
            _kovMswInit();
            kovMswSetMessageBox(nullptr);
            kovMswSetKeepingErrorBoxes(true);
            kovReport(KOV_REPORT_ERROR, u"Error: kept %d", 1);
        },
        testing::ExitedWithCode(1), "\\[Err\\]: Error: kept 1");
}

TEST(KovMswDefaults, MessageBoxesGoToStandardErrorByDefault)
{
    kovReportSetSink(_kovMswReportSink, _kovMswReportShow);
    testing::internal::CaptureStderr();
    kovReport(KOV_REPORT_WARNING, u"look %d", 1);
    const std::string err = testing::internal::GetCapturedStderr();
    kovReportSetSink(nullptr);
    EXPECT_EQ(err, "[Warn]: look 1\n");
}

} // namespace

namespace {

TEST(KovMswMessageBox, ALineHoldsTheCaptionWithoutItsTrailingBlanksAndTheText)
{
    EXPECT_EQ(kovMswMessageBoxLine(u"Controller setting", u"none"), u"Controller setting: none");
    EXPECT_EQ(kovMswMessageBoxLine(u"[Warn] ", u"look"), u"[Warn]: look");
    EXPECT_EQ(kovMswMessageBoxLine(u"", u"bare"), u"bare");
    EXPECT_EQ(kovMswMessageBoxLine(u"  ", u"bare"), u"bare");
    EXPECT_EQ(kovMswMessageBoxLine(nullptr, nullptr), u"");
}

TEST(KovMswMessageBox, DefaultBoxAnswersWithItsFirstButton)
{
    kovMswSetMessageBox(nullptr);
    EXPECT_EQ(kovMswAskMessageBox(nullptr, u"c", u"yes or no", KOV_MSW_BOX_YESNO | 0x40), KOV_MSW_ANSWER_YES);
    EXPECT_EQ(kovMswAskMessageBox(nullptr, u"c", u"ok", KOV_MSW_BOX_OK), KOV_MSW_ANSWER_OK);
}

} // namespace
