#include "platform/msw/session_signals.h"

#include "platform/msw/backend.h"
#include "platform/msw/sdl_backend.h"

#include "base/kov/kovreport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace {

std::atomic<int> wakes{0};

void countWake()
{
    ++wakes;
}

void previousHandler(int) {}

// Each signal is noted once for the pump, in place of the handler found,
// which comes back afterwards; one that is ignored (as under nohup) stays
// ignored and is never noted.
TEST(SessionSignals, EachSignalIsNotedUntilTakenAndTheHandlersFoundComeBack)
{
    std::signal(SIGINT, previousHandler);
    std::signal(SIGTERM, previousHandler);
    std::signal(SIGHUP, SIG_IGN);
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(msw::sessionSignalName(signal));
        msw::watchSessionSignals();
        std::raise(SIGHUP);
        EXPECT_EQ(msw::takeSessionSignal(), 0);
        std::raise(signal);
        EXPECT_EQ(msw::takeSessionSignal(), signal);
        EXPECT_EQ(msw::takeSessionSignal(), 0);
        msw::unwatchSessionSignals();
    }

    EXPECT_EQ(std::signal(SIGINT, SIG_DFL), &previousHandler);
    EXPECT_EQ(std::signal(SIGTERM, SIG_DFL), &previousHandler);
    EXPECT_EQ(std::signal(SIGHUP, SIG_DFL), SIG_IGN);
}

std::vector<std::u16string> signalLines;

void recordSignalLine(int32_t, const char16_t* text)
{
    if (std::u16string_view(text).find(u"The signal") != std::u16string_view::npos)
        signalLines.push_back(text);
}

// The log names the signal that ended the run, the first: a second one,
// come before the pump has taken the first or after, adds no line.
TEST(SessionSignals, ThePumpsLineNamesTheFirstOfTwoSignals)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const auto backend = std::make_shared<msw::SdlBackend>();
    ASSERT_TRUE(backend->ready());
    kovReportSetSink(recordSignalLine);
    for (const bool takenBetween : {false, true}) {
        SCOPED_TRACE(takenBetween ? "the second after the pump took the first" : "both before the pump took one");
        signalLines.clear();
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGHUP, SIG_DFL);
        msw::watchSessionSignals();
        std::raise(SIGTERM);
        if (takenBetween)
            backend->pump();
        std::raise(SIGHUP);
        backend->pump();
        backend->pump();
        EXPECT_TRUE(msw::runEnding());
        msw::unwatchSessionSignals();
        EXPECT_EQ(signalLines,
            std::vector<std::u16string>{u"Information: [msw::SdlBackend] The signal SIGTERM asked the program to end."});
    }
    kovReportSetSink(nullptr);
    SDL_Quit();
}

// Two signals pending together are noted the lower number first, whatever
// order they were sent in: the kernel keeps none among them, so the log
// names the same one every time.
TEST(SessionSignals, TwoPendingTogetherAreNotedTheLowerNumberFirst)
{
    struct Case {
        int first;
        int second;
        int noted;
    };
    const Case cases[] = {
        {SIGINT, SIGTERM, SIGINT},
        {SIGTERM, SIGINT, SIGINT},
        {SIGTERM, SIGHUP, SIGHUP},
        {SIGINT, SIGHUP, SIGHUP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(msw::sessionSignalName(c.first)) + " then " + msw::sessionSignalName(c.second));
        std::signal(c.first, SIG_DFL);
        std::signal(c.second, SIG_DFL);
        msw::watchSessionSignals();
        sigset_t both;
        sigemptyset(&both);
        sigaddset(&both, c.first);
        sigaddset(&both, c.second);
        sigset_t before;
        ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &both, &before), 0);
        std::raise(c.first);
        std::raise(c.second);
        sigset_t pending;
        sigpending(&pending);
        EXPECT_TRUE(sigismember(&pending, c.first) && sigismember(&pending, c.second));
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        EXPECT_EQ(msw::takeSessionSignal(), c.noted);
        EXPECT_EQ(msw::takeSessionSignal(), 0);
        msw::unwatchSessionSignals();
    }
}

TEST(SessionSignals, SighupIsWatchedLikeTheOthers)
{
    std::signal(SIGHUP, SIG_DFL);
    msw::watchSessionSignals();
    std::raise(SIGHUP);
    EXPECT_EQ(msw::takeSessionSignal(), SIGHUP);
    EXPECT_STREQ(msw::sessionSignalName(SIGHUP), "SIGHUP");
    msw::unwatchSessionSignals();
    EXPECT_EQ(std::signal(SIGHUP, SIG_DFL), SIG_DFL);
}

// A signal wakes the window system's wait from a thread of its own, since
// the handler may not: an idle dialog takes it at once, with no timer.
TEST(SessionSignals, EachSignalWakesTheWaitOnce)
{
    std::signal(SIGTERM, SIG_DFL);
    wakes = 0;
    msw::watchSessionSignals(countWake);
    std::raise(SIGTERM);
    for (int tries = 0; wakes == 0 && tries < 10000; ++tries)
        usleep(1000);
    EXPECT_EQ(msw::takeSessionSignal(), SIGTERM);
    msw::unwatchSessionSignals();
    EXPECT_EQ(wakes, 1);
}

// A signal is the run's end from its arrival: taken by the pump, it stays
// the end through the session's end that the pump notes, until the session
// starts anew with another back end.
TEST(SessionSignals, TheRunIsEndingFromTheSignalsArrivalOn)
{
    std::signal(SIGTERM, SIG_DFL);
    msw::selectBackend(nullptr);
    msw::watchSessionSignals();
    EXPECT_FALSE(msw::runEnding());
    std::raise(SIGTERM);
    EXPECT_TRUE(msw::runEnding());
    EXPECT_EQ(msw::takeSessionSignal(), SIGTERM);
    msw::noteSessionEnd();
    EXPECT_TRUE(msw::runEnding());
    msw::unwatchSessionSignals();
    EXPECT_TRUE(msw::runEnding());
    msw::selectBackend(nullptr);
    EXPECT_FALSE(msw::runEnding());
}

} // namespace
