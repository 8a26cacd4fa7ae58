#pragma once

// Starting the program (or a program built on its start-up) headless in a
// directory of its own, and waiting for it.
#include "tests/base/kov_test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace apptest {

// The program run in this process, headless (SDL's dummy drivers), on the
// given data and settings directories, for as long as `env` lives.
inline void useHeadlessEnvironment(kovtest::ScopedEnv& env, const std::string& data, const std::string& config)
{
    env.set("XDG_DATA_HOME", data);
    env.set("XDG_CONFIG_HOME", config);
    env.set("SDL_VIDEODRIVER", "dummy");
    env.set("SDL_AUDIODRIVER", "dummy");
}

// SDL's dummy drivers and the given data, settings and home directories;
// of this process's environment only what the sanitizers, the loader and
// the temporary directory need.
inline std::vector<std::string> headlessEnvironment(const std::string& data, const std::string& config,
    const std::string& home)
{
    std::vector<std::string> env{"XDG_DATA_HOME=" + data, "XDG_CONFIG_HOME=" + config, "HOME=" + home,
        "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("ASAN_", 0) == 0 || entry.rfind("UBSAN_", 0) == 0 || entry.rfind("PATH=", 0) == 0
            || entry.rfind("LD_", 0) == 0 || entry.rfind("TMPDIR=", 0) == 0)
            env.push_back(entry);
    }
    return env;
}

// Starts `program` with the arguments and the environment; -1 when it could
// not be started. `actions` (may be null) arranges its file descriptors.
inline pid_t spawn(const std::string& program, const std::vector<std::string>& arguments,
    std::vector<std::string> env, const posix_spawn_file_actions_t* actions = nullptr)
{
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> args;
    for (std::string& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, args[0], actions, nullptr, args.data(), envp.data()), 0);
    return pid;
}

// The exit code, or -1 when the program was killed or did not end within
// the limit (it is then killed).
inline int finish(pid_t pid, int limitMs)
{
    for (int waited = 0; waited < limitMs; waited += 10) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

} // namespace apptest
