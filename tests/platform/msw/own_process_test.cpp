#include "platform/msw/platform_startup.h"

#include "base/kov/kovbase.h"
#include "base/kov/kovmsw.h"
#include "base/kov/kovreport.h"

#include "tests/base/kov_test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Where the box's child tells its pid.
int boxChildPipe = -1;

// Forks as SDL's box on X11 does, from inside the box of a report: the child
// shows the box until it is answered, the box waits for the child. The child
// tells its pid itself, once fork has returned in it: the program's fork
// handlers have run there by then, so a signal sent from that moment on
// finds the child tied to the program.
int32_t forkingBox(void*, const char16_t*, const char16_t*, uint32_t)
{
    const pid_t child = fork();
    if (child == 0) {
        const pid_t self = getpid();
        [[maybe_unused]] const ssize_t written = write(boxChildPipe, &self, sizeof self);
        for (;;)
            pause();
    }
    waitpid(child, nullptr, 0);
    return KOV_MSW_ANSWER_OK;
}

// The status of `pid` (a child, or an orphan this process reaps), or -1 when
// it did not end within five seconds (it is then killed).
int statusWithin5s(pid_t pid)
{
    for (int waited = 0; waited < 5000; waited += 5) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

// A signal that ends the program by its default action while a box of the
// start's is open (before the session's signals are watched) ends the box's
// child with it: no process of the program's outlives it.
TEST(OwnProcess, TheChildOfABoxDiesWithTheProgram)
{
    kovtest::TempDir temp;
    kovtest::ScopedEnv env;
    env.set("XDG_DATA_HOME", temp / "data");
    env.set("XDG_CONFIG_HOME", temp / "config");
    int pids[2];
    ASSERT_EQ(pipe(pids), 0);
    // The box's child, orphaned, is reaped here, to be seen ending.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const pid_t program = fork();
    ASSERT_NE(program, -1);
    if (program == 0) {
        close(pids[0]);
        boxChildPipe = pids[1];
        kovBaseInit();
        _kovMswLogOpen();
        kovMswUseDisplayMessageBoxes();
        kovMswSetMessageBox(forkingBox);
        kovReport(KOV_REPORT_WARNING, u"Warning: [%s] a box", "test");
        _exit(0);
    }
    close(pids[1]);
    pid_t boxChild = -1;
    const bool told = read(pids[0], &boxChild, sizeof boxChild) == sizeof boxChild;
    close(pids[0]);
    kill(program, SIGTERM);
    const int programStatus = statusWithin5s(program);
    const int boxChildStatus = told ? statusWithin5s(boxChild) : 0;
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    ASSERT_TRUE(told);
    EXPECT_TRUE(WIFSIGNALED(programStatus) && WTERMSIG(programStatus) == SIGTERM) << programStatus;
    EXPECT_TRUE(boxChildStatus != -1 && WIFSIGNALED(boxChildStatus) && WTERMSIG(boxChildStatus) == SIGKILL)
        << boxChildStatus;
}

} // namespace
