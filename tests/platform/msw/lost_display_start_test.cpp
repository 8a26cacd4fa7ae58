#include "base/kov/kovutf8.h"

#include "tests/base/kov_test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// An X server of the test's own (Xvfb, on a display number it picks), ended
// with the test. Not started when Xvfb is not installed.
class TestXServer {
public:
    TestXServer()
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, ready[0]);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::string fd = std::to_string(ready[1]);
        char* argv[] = {const_cast<char*>("Xvfb"), const_cast<char*>("-displayfd"), fd.data(),
            const_cast<char*>("-nolisten"), const_cast<char*>("tcp"), nullptr};
        installed_ = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv, environ) != ENOENT;
        posix_spawn_file_actions_destroy(&actions);
        close(ready[1]);
        if (!installed_)
            pid_ = -1;
        // The server writes its display number once it takes connections.
        std::string number;
        pollfd wait{ready[0], POLLIN, 0};
        char c = 0;
        while (pid_ > 0 && poll(&wait, 1, 10000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(ready[0]);
        if (!number.empty())
            display_ = ":" + number;
    }

    ~TestXServer()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    TestXServer(const TestXServer&) = delete;
    TestXServer& operator=(const TestXServer&) = delete;

    bool installed() const { return installed_; }
    // Empty when the server did not start.
    const std::string& display() const { return display_; }
    pid_t pid() const { return pid_; }

private:
    bool installed_ = false;
    pid_t pid_ = -1;
    std::string display_;
};

// A run of the display_start program on the server's display, with its
// data and settings in a directory of its own. `whileRunning` is called
// every millisecond until it returns true or the program ends.
struct DisplayStart {
    // The exit status; -1 when it did not end within a minute (it is then
    // killed).
    int status = -1;
    std::string standardError;
    std::string log;
};

template <class WhileRunning>
DisplayStart runDisplayStart(const TestXServer& server, const char* what, WhileRunning whileRunning)
{
    kovtest::TempDir temp;
    kovtest::ScopedEnv env;
    env.set("XDG_DATA_HOME", temp / "data");
    env.set("XDG_CONFIG_HOME", temp / "config");
    env.set("DISPLAY", server.display());
    env.unset("WAYLAND_DISPLAY");
    env.unset("SDL_VIDEODRIVER");
    env.set("SDL_AUDIODRIVER", "dummy");
    const std::string errors = temp / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The program starts with SIGPIPE's default action, whatever this
    // process has made of it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    char* argv[] = {const_cast<char*>(FACEOFF_DISPLAY_START), const_cast<char*>(what), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, FACEOFF_DISPLAY_START, &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    DisplayStart run;
    if (spawned != 0)
        return run;
    bool watching = true;
    for (int waited = 0; waited < 60000; ++waited) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            run.status = status;
            break;
        }
        if (watching)
            watching = !whileRunning(pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (run.status == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    const kovtest::Bytes text = kovtest::readFile(errors);
    run.standardError.assign(text.begin(), text.end());
    const kovtest::Bytes log = kovtest::readFile(temp / "data/display_start.log");
    run.log.assign(log.begin(), log.end());
    return run;
}

// Whether `pid` has mapped a DRI driver of the system's OpenGL library: it
// is being loaded.
bool driDriverMapped(pid_t pid)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("/dri/") != std::string::npos && line.find("_dri.so") != std::string::npos)
            return true;
    }
    return false;
}

const std::string kLostDisplayLine =
    "Error: [msw::endForLostDisplay] " + kovUtf16ToUtf8(u"ディスプレイとの接続が切れたため終了します。");

// The system's OpenGL library, loaded by the first window made for OpenGL,
// loads its driver, then asks the X server about it over requests of its
// own that Xlib never sees: a server that ends during the load leaves the
// library with replies that never came. The start must end as for a display
// lost later, never by a signal.
TEST(LostDisplayAtStart, AServerThatEndsWhileTheOpenGlDriverLoadsEndsTheRunAsALostDisplay)
{
    TestXServer server;
    if (!server.installed())
        GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    const DisplayStart run = runDisplayStart(server, "start", [&server](pid_t pid) {
        if (!driDriverMapped(pid))
            return false;
        kill(server.pid(), SIGKILL);
        return true;
    });
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1) << run.status << "\n" << run.standardError;
    EXPECT_NE(run.standardError.find(kLostDisplayLine), std::string::npos) << run.standardError;
    EXPECT_NE(run.log.find("[Err] " + kLostDisplayLine), std::string::npos) << run.log;
}

// Whether `pid` is stopped by a signal.
bool stopped(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t name = line.rfind(')');
    return name != std::string::npos && line.compare(name, 3, ") T") == 0;
}

// A server that ended while nothing read from its connection: the next
// call to meet it may be a write, which finds the other end gone. The run
// ends as for a display lost at a read, never by SIGPIPE with nothing said.
TEST(LostDisplayAtStart, AWriteOnTheConnectionOfAServerThatEndedEndsTheRunAsALostDisplay)
{
    TestXServer server;
    if (!server.installed())
        GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    const DisplayStart run = runDisplayStart(server, "write", [&server](pid_t pid) {
        if (!stopped(pid))
            return false;
        kill(server.pid(), SIGKILL);
        siginfo_t ended{};
        waitid(P_PID, static_cast<id_t>(server.pid()), &ended, WEXITED | WNOWAIT);
        kill(pid, SIGCONT);
        return true;
    });
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1) << run.status << "\n" << run.standardError;
    EXPECT_NE(run.standardError.find(kLostDisplayLine), std::string::npos) << run.standardError;
    EXPECT_NE(run.log.find("[Err] " + kLostDisplayLine), std::string::npos) << run.log;
}

// A fault in a watched call while the connection is sound is no lost
// display: it ends the process as it would unwatched, by the signal (or
// through AddressSanitizer's report, whose exit code its options choose),
// never through the lost display's end.
TEST(LostDisplayAtStart, AFaultInAWatchedCallWithTheConnectionSoundIsLeftToCrash)
{
    TestXServer server;
    if (!server.installed())
        GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    const DisplayStart run = runDisplayStart(server, "fault", [](pid_t) { return true; });
    EXPECT_NE(run.status, -1);
    EXPECT_TRUE(!WIFEXITED(run.status) || (WEXITSTATUS(run.status) != 0 && WEXITSTATUS(run.status) != 2))
        << run.status << "\n" << run.standardError;
    EXPECT_EQ(run.standardError.find(kLostDisplayLine), std::string::npos) << run.standardError;
    EXPECT_EQ(run.log.find("endForLostDisplay"), std::string::npos) << run.log;
}

} // namespace
