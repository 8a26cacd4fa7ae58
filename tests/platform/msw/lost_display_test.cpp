#include "platform/msw/lost_display.h"

#include "base/kov/kovbase.h"
#include "base/kov/kovmodule.h"
#include "base/kov/kovmsw.h"
#include "base/kov/kovreport.h"
#include "base/kov/kovutf8.h"
#include "platform/msw/session_signals.h"
#include "platform/msw/x11_display.h"

#include "tests/base/kov_test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string exitHookMark;

// Without a display Xlib never reports a lost connection, so the child plays
// the part after it: the handler is called with the log open and with an
// exit hook registered, as the platform's shut-down would be; that hook
// would wait for ever on the display that is gone, so it must not run.
TEST(LostDisplay, TheProgramEndsAtOnceWithExitOneAndTheReasonWithoutRunningExitHooks)
{
    kovtest::TempDir temp;
    kovtest::ScopedEnv env;
    env.set("XDG_DATA_HOME", temp / "data");
    env.set("XDG_CONFIG_HOME", temp / "config");
    exitHookMark = temp / "exit hook ran";
    const std::string reason = kovUtf16ToUtf8(u"ディスプレイとの接続が切れたため終了します。");
    EXPECT_EXIT(
        {
            kovBaseInit();
            _kovMswLogOpen();
            std::atexit([] { std::fclose(std::fopen(exitHookMark.c_str(), "w")); });
            msw::endForLostDisplay();
        },
        testing::ExitedWithCode(1), reason);
    EXPECT_FALSE(std::filesystem::exists(exitHookMark));
    const kovtest::Bytes log = kovtest::readFile(temp / ("data/" + kovModuleFileName() + ".log"));
    EXPECT_EQ(std::string(log.begin(), log.end()),
        "\xEF\xBB\xBF[Err] Error: [msw::endForLostDisplay] " + reason + "\r\n");
}

// The boxes that waited for the parameter file's save are shown on the way
// out, as lines on standard error: the display they would ask is gone.
TEST(LostDisplay, TheKeptBoxesAreShownAsLines)
{
    kovtest::TempDir temp;
    kovtest::ScopedEnv env;
    env.set("XDG_DATA_HOME", temp / "data");
    env.set("XDG_CONFIG_HOME", temp / "config");
    EXPECT_EXIT(
        {
            kovBaseInit();
            kovMswKeepBox(nullptr, [] { kovMswShowMessageBox(u"[Err] ", u"Error: kept"); });
            msw::endForLostDisplay();
        },
        testing::ExitedWithCode(1), "\\[Err\\]: Error: kept");
}

// SDL's message box on X11 is shown by a child process it forks while the
// thread that shows the box waits. The child inherits Xlib's error handlers
// and the session signals' handlers, and the memory of the report lock as
// that thread held it. The test's box forks in the same way, from the box
// of a report, and plays in the child what the X server's end or a signal
// does there.
using IoHandler = int (*)(void*);
using SetIoHandler = IoHandler (*)(IoHandler);

struct ForkedBox {
    void (*inChild)(IoHandler installed) = nullptr;
    IoHandler installed = nullptr;
    // What the box saw: the child's status (-1: it did not end in time and
    // was killed), and whether another thread's log line went through while
    // the box was open.
    int status = 0;
    bool logged = false;
    std::future<void> line;
};
ForkedBox forkedBox;

constexpr auto kLimit = std::chrono::seconds(5);

// Waits for the child for at most kLimit; one that spins is killed.
int waitForChild(pid_t child)
{
    const auto end = std::chrono::steady_clock::now() + kLimit;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status;
}

int32_t forkingBox(void*, const char16_t*, const char16_t*, uint32_t)
{
    const pid_t child = fork();
    if (child == 0) {
        forkedBox.inChild(forkedBox.installed);
        _exit(0);
    }
    // Waited for only once the box is closed: a line that waits for the box
    // could never be waited for inside it.
    forkedBox.line = std::async(std::launch::async,
        [] { kovReport(KOV_REPORT_MESSAGE, u"Message: [%s] logged while a box is open", "otherThread"); });
    forkedBox.logged = forkedBox.line.wait_for(kLimit) == std::future_status::ready;
    forkedBox.status = waitForChild(child);
    return KOV_MSW_ANSWER_OK;
}

TEST(LostDisplay, AChildThatALibraryForksWhileABoxIsOpenRunsNoneOfOurHandlers)
{
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!xlib)
        GTEST_SKIP() << "Xlib cannot be loaded";
    const auto setIoHandler = reinterpret_cast<SetIoHandler>(dlsym(xlib, "XSetIOErrorHandler"));
    ASSERT_NE(setIoHandler, nullptr);
    kovtest::TempDir temp;
    kovtest::ScopedEnv env;
    env.set("XDG_DATA_HOME", temp / "data");
    env.set("XDG_CONFIG_HOME", temp / "config");
    // Our handlers go in as for an X display; no server is asked.
    env.set("DISPLAY", ":0");
    env.unset("SDL_VIDEODRIVER");
    msw::watchX11Display(msw::endForLostDisplay);
    forkedBox.installed = setIoHandler(nullptr);
    ASSERT_NE(forkedBox.installed, nullptr);
    setIoHandler(forkedBox.installed);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, SIG_DFL);
    msw::watchSessionSignals();
    kovBaseInit();
    _kovMswLogOpen();
    kovMswSetMessageBox(forkingBox);

    struct Case {
        const char* what;
        void (*inChild)(IoHandler installed);
        bool signalled;
        int code; // the exit code, or the signal that ended the child
    };
    const Case cases[] = {
        // Xlib calls the handler when the connection to the display is lost.
        {"the display lost", [](IoHandler installed) { installed(nullptr); }, false, 1},
        {"SIGTERM", [](IoHandler) { std::raise(SIGTERM); }, true, SIGTERM},
        {"SIGINT", [](IoHandler) { std::raise(SIGINT); }, true, SIGINT},
        {"SIGHUP", [](IoHandler) { std::raise(SIGHUP); }, true, SIGHUP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        forkedBox.inChild = c.inChild;
        kovReport(KOV_REPORT_WARNING, u"Warning: [%s] a box", "test");
        forkedBox.line.wait();
        EXPECT_TRUE(forkedBox.logged);
        EXPECT_NE(forkedBox.status, -1) << "the child did not end";
        if (c.signalled) {
            EXPECT_TRUE(WIFSIGNALED(forkedBox.status) && WTERMSIG(forkedBox.status) == c.code) << forkedBox.status;
        } else {
            EXPECT_TRUE(WIFEXITED(forkedBox.status) && WEXITSTATUS(forkedBox.status) == c.code) << forkedBox.status;
        }
        EXPECT_EQ(msw::takeSessionSignal(), 0);
    }

    kovMswSetMessageBox(nullptr);
    msw::unwatchSessionSignals();
    setIoHandler(nullptr);
    _kovMswTerm();
    kovBaseTerm();
    const kovtest::Bytes log = kovtest::readFile(temp / ("data/" + kovModuleFileName() + ".log"));
    const std::string text(log.begin(), log.end());
    EXPECT_EQ(text.find("endForLostDisplay"), std::string::npos) << text;
    EXPECT_NE(text.find("[Mes] Message: [otherThread] logged while a box is open\r\n"), std::string::npos) << text;
}

} // namespace
