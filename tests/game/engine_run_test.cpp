/*
 * Runs Engine::run against a clock that never waits, a scripted peer and an engine subclass that
 * records its frames, then checks frame order, lock-step calls, seeding, frame skipping,
 * abandonment, fatal reports and screen capture. EngineRun installs the test clock before init and
 * removes it in TearDown. useNet hands a ScriptedNet to the System, and that peer writes its calls
 * into the fixture's log. EngineCapture and EngineOnOpenGl add a D3D9 device on a fake or headless
 * OpenGL back end over that base, and tear it down in reverse order.
 */
#include "game/engine/engine.h"
#include "game/file/lfm_kovra.h"
#include "game/net/net.h"
#include "game/system/system.h"

#include "game_test_support.h"

#include "base/kov/kovthread.h"
#include "base/kov/kovtimer.h"
#include "base/pack/lfm.h"
#include "platform/d3d/d3d9.h"
#include "platform/d3d/fake/fake_system.h"
#include "platform/d3d/gl/egl_screen.h"
#include "platform/d3d/gl/gl_driver.h"
#include "platform/win/client_rect.h"
#include "render/device/l3dadapter.h"
#include "tests/platform/d3d/d3d9_read_back.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using gametest::GameTest;

// A clock that moves 1 us on every read and jumps to every sleep's
// deadline, so the loop never waits for real.
struct TestClock {
    // Nanoseconds, since advanceMs adds 1'000'000 per millisecond.
    uint64_t now = 7'000'000'000;
    // Counts sleep calls: a peer-paced run expects none, and a clock-paced run expects at least
    // one.
    int sleeps = 0;
    // Each read adds 1'000 ns, so no two reads return the same time; a sleep whose deadline has
    // already passed leaves now unchanged, so time never moves back.
    KOVRA_CLOCK clock{[](void* u) { return static_cast<TestClock*>(u)->now += 1'000; },
        [](void* u, uint64_t deadline) {
            auto* self = static_cast<TestClock*>(u);
            ++self->sleeps;
            if (deadline > self->now)
                self->now = deadline;
        },
        this};
    // Moves time forward without a sleep, so the engine sees the frame as having run late.
    void advanceMs(uint64_t ms) { now += ms * 1'000'000; }
};

// A peer whose answers the test sets; it writes its calls to a log.
class ScriptedNet : public Net {
public:
    // Holds the fixture's log by reference, so the calls land where the test compares them.
    explicit ScriptedNet(std::vector<std::string>& log) : log_(log) {}

    void setFrameRate(int32_t fps) override { log_.push_back("setFrameRate " + std::to_string(fps)); }
    uint32_t exchangeSeed(uint32_t) override
    {
        log_.push_back("exchangeSeed");
        // The engine adopts this value as its seed (checked against 0x5EED).
        return seed;
    }
    void handshake() override { log_.push_back("handshake"); }
    void startSync() override { log_.push_back("startSync"); }
    void stopSync() override { log_.push_back("stopSync"); }
    void exchange() override
    {
        log_.push_back("exchange");
        // Counts exchanges; isFrameWaited reads the count, so the first exchange makes its frame a
        // waited one.
        ++frame;
    }
    // When true, the engine draws only waited frames and never sleeps.
    bool isPeerPaced() override { return paced; }
    // Every other frame had to wait for the peer.
    bool isFrameWaited() override { return frame % 2 == 1; }
    int32_t getFrameRateOffset() override { return rateOffset; }

    uint32_t seed = 0x5EED;
    bool paced = false;
    int32_t rateOffset = 0;
    int frame = 0;

private:
    std::vector<std::string>& log_;
};

// An engine that quits after a set number of frames and notes what it did.
class TestEngine : public Engine {
public:
    void setupResources() override
    {
        // The base setup runs first, and the exit request follows before any frame, so frames
        // stays 0.
        Engine::setupResources();
        if (quitInSetup)
            requestExit();
    }
    void update() override
    {
        // Counted before the hook, so onUpdate sees the 1-based number of the current frame; the
        // run ends on frame quitAfter, which makes 3 frames by default.
        ++frames;
        if (onUpdate)
            onUpdate(*this);
        if (frames == quitAfter)
            requestExit();
    }
    void draw() override
    {
        // Stores the frame number of each draw, so skipped frames show as gaps.
        drawnFrames.push_back(frames);
        if (onDraw)
            onDraw(*this);
    }
    void finishRun() override
    {
        if (onFinish)
            onFinish(*this);
    }
    // Counts calls so a test can check that abandonment happens at most once.
    void abandonRun() noexcept override { ++abandoned; }
    using Engine::runFinished;

    bool quitInSetup = false;
    int abandoned = 0;
    int quitAfter = 3;
    int frames = 0;
    std::vector<int> drawnFrames;
    std::function<void(TestEngine&)> onUpdate;
    std::function<void(TestEngine&)> onDraw;
    std::function<void(TestEngine&)> onFinish;
};

class EngineRun : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // TearDown puts the default clock back with nullptr before the base teardown runs.
        kovTimerSetClock(&clock.clock);
        engine.init(&system, u"Start");
    }
    void TearDown() override
    {
        kovTimerSetClock(nullptr);
        GameTest::TearDown();
    }

    ScriptedNet& useNet()
    {
        // System takes ownership of the peer; the returned reference lets a test set seed, paced
        // or rateOffset while System holds it.
        auto net = std::make_unique<ScriptedNet>(log);
        ScriptedNet& peer = *net;
        system.setNet(std::move(net));
        return peer;
    }

    TestClock clock;
    System system;
    TestEngine engine;
    std::vector<std::string> log;
};

TEST_F(EngineRun, InitInternsTheDirectory)
{
    // "Start" comes back lower-cased with a trailing slash.
    EXPECT_EQ(std::u16string(engine.directory()), u"start/");
    EXPECT_TRUE(engine.isTaskEnable() == false);
    engine.run();
    EXPECT_TRUE(engine.isTaskEnable());
}

TEST_F(EngineRun, QuitInSetupRunsNoFrameButTheLockStepStartsAndStops)
{
    useNet();
    engine.quitInSetup = true;
    engine.run();
    EXPECT_EQ(engine.frames, 0);
    // Quitting in setup still sets the rate, takes the seed and handshakes, but no exchange or
    // startSync follows.
    EXPECT_EQ(log, (std::vector<std::string>{"setFrameRate 60", "exchangeSeed", "handshake", "stopSync"}));
}

TEST_F(EngineRun, LockStepStartsAfterTheFirstFrameWithThePeersSeed)
{
    useNet();
    engine.run();
    EXPECT_EQ(engine.seed(), 0x5EEDu);
    // Frame 1 exchanges before sync starts, and each later frame exchanges once: three frames give
    // three exchanges.
    EXPECT_EQ(log, (std::vector<std::string>{"setFrameRate 60", "exchangeSeed", "handshake", "exchange", "startSync",
                       "exchange", "exchange", "stopSync"}));
    EXPECT_EQ(engine.drawnFrames, (std::vector<int>{1, 2, 3}));
}

TEST_F(EngineRun, WithoutAPeerTheSeedIsTheClock)
{
    const uint32_t before = kovTimerNow();
    engine.run();
    // Every clock read moves time forward, so a seed read during the run lies between the two
    // outer reads.
    EXPECT_GE(engine.seed(), before);
    EXPECT_LE(engine.seed(), kovTimerNow());
    EXPECT_GT(clock.sleeps, 0);
}

TEST_F(EngineRun, APeerPacedClientDrawsOnlyFramesThatWaitedAndNeverSleeps)
{
    ScriptedNet& peer = useNet();
    peer.paced = true;
    engine.quitAfter = 6;
    engine.run();
    // Exchanges 1, 3 and 5 leave an odd count, so only those frames out of 6 are drawn.
    EXPECT_EQ(engine.drawnFrames, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(clock.sleeps, 0);
}

TEST_F(EngineRun, LateFramesAreSkippedUnlessCapturing)
{
    engine.quitAfter = 8;
    // 40 ms per update is longer than a 60 fps frame (about 16.7 ms), so frames after the first
    // fall behind and are not drawn.
    engine.onUpdate = [this](TestEngine&) { clock.advanceMs(40); };
    engine.run();
    EXPECT_LT(engine.drawnFrames.size(), 8u);
    EXPECT_EQ(engine.drawnFrames.front(), 1);
}

TEST_F(EngineRun, AQuitRequestEndsTheRunInTheNextFrame)
{
    // The quit raised in frame 1 throws LExceptGame before frame 2 runs its update.
    engine.onUpdate = [this](TestEngine&) { system.requestQuit(); };
    EXPECT_THROW(engine.run(), LExceptGame);
    EXPECT_EQ(engine.frames, 1);
}

// What only a run that ends may leave is taken back once for a run that
// does not end: by the error path, or by an end of the process in the
// middle of the run (a lost display), and never for a run that ended. The
// run ends the moment its finish has put what it keeps in place: an end of
// the process in the finish before that takes everything back, one after it
// nothing.
TEST_F(EngineRun, AnUnfinishedRunIsAbandonedOnceAndAFinishedOneNever)
{
    // Where abandonUnfinishedRun is called during the run; abandoned is the count expected after
    // the final call.
    enum class Abandon { Never, InAFrame, InTheFinishBeforeItsEnd, InTheFinishAfterItsEnd };
    struct Case {
        const char* what;
        Abandon abandon;
        bool frameFails;
        int abandoned;
    };
    const Case cases[] = {
        {"a run that ends", Abandon::Never, false, 0},
        {"a run left by a failing frame", Abandon::Never, true, 1},
        {"a run abandoned in a frame that then ends", Abandon::InAFrame, false, 1},
        {"a run abandoned in a frame, then left by a failing frame", Abandon::InAFrame, true, 1},
        {"a run abandoned in its finish, before what it keeps is in place", Abandon::InTheFinishBeforeItsEnd, false,
            1},
        {"a run abandoned in its finish, once what it keeps is in place", Abandon::InTheFinishAfterItsEnd, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEngine run;
        run.init(&system, u"Start");
        // Called before any run, it must not count.
        run.abandonUnfinishedRun();
        EXPECT_EQ(run.abandoned, 0) << "before the run";
        run.onUpdate = [&](TestEngine& self) {
            if (c.abandon == Abandon::InAFrame)
                self.abandonUnfinishedRun();
            // Throwing in frame 2 leaves run by the error path.
            if (c.frameFails && self.frames == 2)
                throw std::runtime_error("the frame failed");
        };
        run.onFinish = [&](TestEngine& self) {
            if (c.abandon == Abandon::InTheFinishBeforeItsEnd)
                self.abandonUnfinishedRun();
            // Marks the run as ended; the calls on either side of it show which side of that point
            // counts as unfinished.
            self.runFinished();
            if (c.abandon == Abandon::InTheFinishAfterItsEnd)
                self.abandonUnfinishedRun();
        };
        try {
            run.run();
            EXPECT_FALSE(c.frameFails);
        } catch (const std::runtime_error&) {
            EXPECT_TRUE(c.frameFails);
        }
        // A second call after the run must add nothing to a run already abandoned or finished.
        run.abandonUnfinishedRun();
        EXPECT_EQ(run.abandoned, c.abandoned);
    }
}

TEST_F(EngineRun, AFatalReportOnAWorkerEndsTheRunInTheNextFrame)
{
    KOVRA_THREAD* thread = nullptr;
    ASSERT_EQ(kovThreadCreate(&thread,
                  [](void*) -> uint32_t {
                      // The error is reported from another thread and joined before run, so run
                      // throws before frame 1 updates.
                      kovReportText(KOV_REPORT_ERROR, u"Error: worker");
                      return 0;
                  },
                  nullptr, 2, 0),
        KOV_OK);
    kovThreadJoin(thread);
    EXPECT_THROW(engine.run(), LExceptGame);
    EXPECT_EQ(engine.frames, 0);
}

class EngineCapture : public EngineRun {
protected:
    void SetUp() override
    {
        EngineRun::SetUp();
        // An 8x4 client area fixes the back buffer size that the BMP header checks read.
        fake->adapters.push_back(d3d9::FakeAdapter::typical());
        fake->windowWidth = 8;
        fake->windowHeight = 4;
        win::setClientSizeProvider(fake);
        IDirect3D9* d3d = d3d9::createFakeDirect3D(fake);
        l3dInit(d3d);
        d3d->Release();
        // Static, so the address used as the window handle stays valid for the whole process.
        static int window;
        system.device().Create(reinterpret_cast<HWND>(&window), 0, 0, 0, 0, L3D_CREATE_PREFER_WINDOW);
        dbtl::rcptr<LFmOverride> override;
        override.Create<LFmKovra>();
        // Registers the LFmKovra override; lfmTerm in TearDown undoes it.
        lfmRegistOverride(override);
        // Capture files are named prefix, frame index and ".bmp" inside the temp directory.
        prefix = path("shot");
    }
    void TearDown() override
    {
        // Tears down in reverse order of SetUp.
        lfmTerm();
        system.device().Release();
        l3dTerm();
        win::setClientSizeProvider(nullptr);
        EngineRun::TearDown();
    }

    std::vector<std::string> captures() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(temp.path()))
            names.push_back(entry.path().filename().string());
        // Sorted so comparisons do not depend on directory order.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::shared_ptr<d3d9::FakeSystem> fake = std::make_shared<d3d9::FakeSystem>();
    std::u16string prefix;
};

TEST_F(EngineCapture, SpanZeroCapturesEveryFrameEvenWhenLate)
{
    engine.setCapture(prefix.c_str(), 0);
    // Unlike the run without capture, a span of 0 draws and saves every frame even when each one
    // is late.
    engine.onUpdate = [this](TestEngine&) { clock.advanceMs(40); };
    engine.run();
    EXPECT_EQ(engine.drawnFrames, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(captures(), (std::vector<std::string>{"shot0.bmp", "shot1.bmp", "shot2.bmp"}));
    const kovtest::Bytes bmp = kovtest::readFile(temp / "shot0.bmp");
    // A 54-byte BMP header plus 8x4 pixels at 3 bytes each; 24-byte rows need no padding. Bytes 18
    // and 22 are the low bytes of width and height.
    ASSERT_GE(bmp.size(), 54u + 8 * 4 * 3);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[18], 8);
    EXPECT_EQ(bmp[22], 4);
    EXPECT_EQ(fake->presents, 3u);
    // One Clear and one Present per frame.
    EXPECT_EQ(fake->log.count("Clear"), 3u);
}

TEST_F(EngineCapture, SpanTwoCapturesFramesTwoFiveAndEight)
{
    engine.quitAfter = 9;
    engine.setCapture(prefix.c_str(), 2);
    std::vector<size_t> filesAtFrameStart;
    engine.onUpdate = [&](TestEngine&) { filesAtFrameStart.push_back(captures().size()); };
    engine.run();
    // The file count rises only after frames 3, 6 and 9 (indices 2, 5 and 8), so a span of 2 skips
    // two frames between captures; the last save shows only after the run.
    EXPECT_EQ(filesAtFrameStart, (std::vector<size_t>{0, 0, 0, 1, 1, 1, 2, 2, 2}));
    EXPECT_EQ(captures(), (std::vector<std::string>{"shot0.bmp", "shot1.bmp", "shot2.bmp"}));
}

TEST_F(EngineCapture, OverLongNamesAndFailedSavesAreReported)
{
    // The 130 extra characters make the name too long; the report carries the full name.
    const std::u16string longPrefix = prefix + std::u16string(130, u'x');
    engine.setCapture(longPrefix.c_str(), 0);
    EXPECT_EQ(fatalText([&] { engine.run(); }),
        u"Error: [Engine::run] レンダリング結果をファイルに保存できませんでした(" + longPrefix + u"0.bmp)");

    TestEngine second;
    second.init(&system, u"start");
    second.setCapture(prefix.c_str(), 0);
    // Failing the render-target copy makes the save fail with the same message for the ordinary
    // name.
    fake->script(d3d9::FakeCall::CopyRenderTarget, {D3DERR_INVALIDCALL});
    EXPECT_EQ(fatalText([&] { second.run(); }),
        u"Error: [Engine::run] レンダリング結果をファイルに保存できませんでした(" + prefix + u"0.bmp)");
}

TEST_F(EngineCapture, ALostDeviceIsResetAndTheFrameGoesOn)
{
    // Present reports a lost device and the cooperative-level test then asks for a reset; the
    // engine resets once and still draws all three frames.
    fake->script(d3d9::FakeCall::Present, {D3DERR_DEVICELOST});
    fake->script(d3d9::FakeCall::TestCooperativeLevel, {D3DERR_DEVICENOTRESET});
    engine.run();
    EXPECT_EQ(fake->log.count("Reset"), 1u);
    EXPECT_EQ(engine.drawnFrames, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(system.device().lost, 0);
}

class EngineOnOpenGl : public EngineRun {
protected:
    void SetUp() override
    {
        const std::string& reason = d3d9::headlessGlUnavailableReason();
        // Skipping here leaves screen null, which tells TearDown to skip the teardown of a setup
        // that never ran.
        if (!reason.empty())
            GTEST_SKIP() << "headless OpenGL is unavailable: " << reason;
        EngineRun::SetUp();
        d3d9::HeadlessScreenSettings settings;
        settings.clientWidth = 32;
        settings.clientHeight = 32;
        screen = std::make_shared<d3d9::HeadlessScreen>(settings);
        win::setClientSizeProvider(screen);
        IDirect3D9* d3d = d3d9::createGlDirect3D(screen);
        ASSERT_NE(d3d, nullptr);
        l3dInit(d3d);
        d3d->Release();
        static int window;
        system.device().Create(reinterpret_cast<HWND>(&window), 0, 0, 0, 0, L3D_CREATE_PREFER_WINDOW);
    }
    void TearDown() override
    {
        if (!screen)
            return;
        system.device().Release();
        l3dTerm();
        win::setClientSizeProvider(nullptr);
        EngineRun::TearDown();
    }

    std::shared_ptr<d3d9::HeadlessScreen> screen;
};

TEST_F(EngineOnOpenGl, ARectDrawnInTheFirstFrameIsStillThereInTheThird)
{
    uint32_t inside = 0;
    uint32_t outside = 0;
    engine.onDraw = [&](TestEngine& self) {
        IDirect3DDevice9* device = system.device().device;
        if (self.frames == 1) {
            const D3DRECT rect{4, 4, 12, 12};
            // Frame 1 clears the square 4..12 to red; frame 3 reads back after two more presents,
            // checking pixel (6,6) inside the square and (20,20) outside it.
            device->Clear(1, &rect, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
        } else if (self.frames == 3) {
            const d3d9test::ReadBack frame = d3d9test::readBack(device);
            inside = frame.rgb(6, 6);
            outside = frame.rgb(20, 20);
        }
    };
    engine.run();
    EXPECT_EQ(engine.drawnFrames, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(inside, 0xFF0000u);
    EXPECT_NE(outside, 0xFF0000u);
}

} // namespace
