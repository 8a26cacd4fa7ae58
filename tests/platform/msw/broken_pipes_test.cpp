#include "platform/msw/broken_pipes.h"

#include <gtest/gtest.h>

#include <csignal>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void foundHandler(int) {}

void (*disposition())(int)
{
    struct sigaction current {};
    sigaction(SIGPIPE, nullptr, &current);
    return current.sa_handler;
}

// The disposition of SIGPIPE in a child forked now.
void (*inAChild())(int)
{
    int ends[2];
    if (pipe(ends) != 0)
        return nullptr;
    const pid_t child = fork();
    if (child == 0) {
        void (*const seen)(int) = disposition();
        [[maybe_unused]] const ssize_t written = write(ends[1], &seen, sizeof seen);
        _exit(0);
    }
    void (*seen)(int) = nullptr;
    [[maybe_unused]] const ssize_t got = read(ends[0], &seen, sizeof seen);
    close(ends[0]);
    close(ends[1]);
    waitpid(child, nullptr, 0);
    return seen;
}

// SIGPIPE found with its default action is ignored, and a child forked from
// the program has the default back; a disposition the program was started
// with stays, in it and in its children.
TEST(BrokenPipes, TheDefaultIsIgnoredInTheProgramOnlyAndWhatWasFoundStays)
{
    struct sigaction saved {};
    sigaction(SIGPIPE, nullptr, &saved);

    std::signal(SIGPIPE, foundHandler);
    msw::ignoreBrokenPipes();
    EXPECT_EQ(disposition(), &foundHandler);
    EXPECT_EQ(inAChild(), &foundHandler);

    std::signal(SIGPIPE, SIG_DFL);
    msw::ignoreBrokenPipes();
    EXPECT_EQ(disposition(), SIG_IGN);
    EXPECT_EQ(inAChild(), SIG_DFL);
    msw::ignoreBrokenPipes();
    EXPECT_EQ(disposition(), SIG_IGN);

    sigaction(SIGPIPE, &saved, nullptr);
}

} // namespace
