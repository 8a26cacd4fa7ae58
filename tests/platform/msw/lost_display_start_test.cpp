#include "platform/msw/lost_display.h"
#include "platform/msw/platform_startup.h"
#include "platform/msw/x11_calls.h"
#include "platform/msw/x11_display.h"

#include "base/kov/kovbase.h"
#include "base/kov/kovmodule.h"
#include "base/kov/kovmsw.h"
#include "base/kov/kovutf8.h"

#include "tests/base/kov_test_support.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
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

// The test's environment for a child that runs on `server`'s display, its
// data and settings in `temp`.
void useServer(kovtest::ScopedEnv& env, const kovtest::TempDir& temp, const TestXServer& server)
{
    env.set("XDG_DATA_HOME", temp / "data");
    env.set("XDG_CONFIG_HOME", temp / "config");
    env.set("DISPLAY", server.display());
    env.unset("WAYLAND_DISPLAY");
    env.unset("SDL_VIDEODRIVER");
    env.set("SDL_AUDIODRIVER", "dummy");
}

std::string logText(const kovtest::TempDir& temp)
{
    const kovtest::Bytes log = kovtest::readFile(temp / ("data/" + kovModuleFileName() + ".log"));
    return std::string(log.begin(), log.end());
}

// Whether the process has mapped a DRI driver of the system's OpenGL
// library: it is being loaded.
bool driDriverMapped()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("/dri/") != std::string::npos && line.find("_dri.so") != std::string::npos)
            return true;
    }
    return false;
}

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
    kovtest::TempDir temp;
    kovtest::ScopedEnv env;
    useServer(env, temp, server);
    const pid_t serverPid = server.pid();
    const std::string reason = kovUtf16ToUtf8(u"ディスプレイとの接続が切れたため終了します。");
    EXPECT_EXIT(
        {
            // A start that hangs ends by a signal, which fails the test.
            alarm(60);
            std::thread([serverPid] {
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                while (!driDriverMapped() && std::chrono::steady_clock::now() < end)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                kill(serverPid, SIGKILL);
            }).detach();
            kovBaseInit();
            _kovMswLogOpen();
            kovMswSetPlatform(kovMswSdlPlatform());
            _kovMswInit();
            _exit(0);
        },
        testing::ExitedWithCode(1), reason);
    EXPECT_NE(logText(temp).find("[Err] Error: [msw::endForLostDisplay] " + reason), std::string::npos);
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
    kovtest::TempDir temp;
    kovtest::ScopedEnv env;
    useServer(env, temp, server);
    EXPECT_EXIT(
        {
            kovBaseInit();
            _kovMswLogOpen();
            msw::watchX11Display(msw::endForLostDisplay);
            if (SDL_Init(SDL_INIT_VIDEO) != 0)
                _exit(2);
            msw::watchX11Display(msw::endForLostDisplay);
            msw::watchX11Calls();
            // A page that cannot be read: a true fault, which no sanitizer
            // takes for a fault of the test's own.
            void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            msw::callWatchingX11Display([page] { [[maybe_unused]] volatile char byte = *static_cast<volatile char*>(page); });
            _exit(0);
        },
        [](int status) { return !WIFEXITED(status) || WEXITSTATUS(status) != 0; }, "");
    EXPECT_EQ(logText(temp).find("endForLostDisplay"), std::string::npos);
}

} // namespace
