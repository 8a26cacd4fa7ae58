/*
 * Checks frame pacing against an injected clock: each KovTimer test installs FakeClock and removes
 * it afterwards, so the timer reads and sleeps in fake nanoseconds while the test moves time by
 * hand. A frame loop calls kovTimerStep, whose result says whether to skip the next draw, then
 * kovTimerWaitFrame. The tests cover the period held in 16.16 milliseconds and the per-frame dues,
 * frame skipping and how skipCount rises, added delays, and the sleep-then-spin wait. The last
 * test uses the real clock to check that an idle loop keeps time with little processor use.
 */
#include "base/kov/kovtimer.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <ctime>
#include <cstdint>
#include <numeric>
#include <vector>

namespace {

// A clock that moves when told and by a small step on every read (so that
// spinning ends), recording the sleeps asked of it.
struct FakeClock {
    uint64_t now = 5'000'000'000; // an arbitrary start, not on a second
    uint64_t spinStep = 1'000;    // each read advances 1 us
    std::vector<uint64_t> sleeps;
    int reads = 0;

    KOVRA_CLOCK clock{
        [](void* u) {
            auto* self = static_cast<FakeClock*>(u);
            ++self->reads;
            self->now += self->spinStep;
            return self->now;
        },
        [](void* u, uint64_t deadline) {
            auto* self = static_cast<FakeClock*>(u);
            self->sleeps.push_back(deadline);
            if (deadline > self->now)
                self->now = deadline;
        },
        this};

    void advanceMs(double ms) { now += static_cast<uint64_t>(ms * 1'000'000); }
    // Truncates to whole milliseconds, so differences of it give elapsed milliseconds.
    uint32_t ms() const { return static_cast<uint32_t>(now / 1'000'000); }
};

class KovTimer : public ::testing::Test {
protected:
    void SetUp() override { kovTimerSetClock(&fake.clock); }
    void TearDown() override { kovTimerSetClock(nullptr); }
    FakeClock fake;
};

TEST_F(KovTimer, SixtyFpsPeriodAndDues)
{
    KOVRA_TIMER* timer = kovTimerCreate(60);
    // 1000 << 16 = 65,536,000, and divided by 60 that is 1,092,266.67, held as 1,092,267.
    EXPECT_EQ(timer->period, 1092267u);
    std::vector<uint32_t> dues;
    for (int i = 0; i < 60; ++i) {
        kovTimerStep(timer);
        dues.push_back(timer->due);
        kovTimerWaitFrame(timer);
    }
    // The fraction is carried from frame to frame: the running times 16.67, 33.33 and 50 ms fall
    // on 16, 33 and 50, giving dues of 16, 17 and 17, and 60 frames sum to exactly 1000 ms.
    EXPECT_EQ((std::vector<uint32_t>(dues.begin(), dues.begin() + 6)), (std::vector<uint32_t>{16, 17, 17, 16, 17, 17}));
    EXPECT_EQ(std::accumulate(dues.begin(), dues.end(), 0u), 1000u);
    kovTimerDestroy(timer);
}

TEST_F(KovTimer, SetFpsClampsToOne)
{
    KOVRA_TIMER* timer = kovTimerCreate(60);
    // A negative rate is clamped to 1 frame a second, a period of 1000 ms in 16.16 form; passing 0
    // yields 60 instead.
    kovTimerSetFps(timer, -70);
    EXPECT_EQ(timer->frameRate, 1);
    EXPECT_EQ(timer->slowSeconds, -1);
    EXPECT_EQ(timer->period, 1000u << 16);
    kovTimerSetFps(timer, 0);
    EXPECT_EQ(timer->frameRate, 60);
    kovTimerDestroy(timer);
}

// Runs frames whose update and drawing take the given time, waiting as the
// main loop does.
template <typename Cost>
void runFrames(FakeClock& fake, KOVRA_TIMER* timer, int frames, Cost cost, std::vector<bool>* drawn = nullptr)
{
    bool skip = timer->skip;
    for (int i = 0; i < frames; ++i) {
        // The frame's work takes time before the step, as in the main loop, so a cost above the
        // period makes that frame late.
        fake.advanceMs(cost(!skip));
        if (drawn)
            drawn->push_back(!skip);
        skip = kovTimerStep(timer);
        kovTimerWaitFrame(timer);
    }
}

TEST_F(KovTimer, DrawsAtLeastOncePerSecondWhenAlwaysLate)
{
    KOVRA_TIMER* timer = kovTimerCreate(60);
    std::vector<uint32_t> drawTimes;
    bool skip = false;
    for (int i = 0; i < 150; ++i) {
        if (!skip)
            drawTimes.push_back(fake.ms());
        fake.advanceMs(19.0); // every frame overruns its 16.7 ms
        skip = kovTimerStep(timer);
        kovTimerWaitFrame(timer);
    }
    ASSERT_GE(drawTimes.size(), 3u);
    for (size_t i = 1; i < drawTimes.size(); ++i)
        EXPECT_LE(drawTimes[i] - drawTimes[i - 1], 1000u + 19u);
    kovTimerDestroy(timer);
}

TEST_F(KovTimer, HalfSpeedForFiveSecondsRaisesTheSkipCountToOne)
{
    KOVRA_TIMER* timer = kovTimerCreate(60);
    // Drawing a frame costs two frame periods; a skipped frame costs nothing.
    auto halfSpeed = [](bool draws) { return draws ? 32.0 : 0.0; };
    // Four seconds at 32 ms per drawn frame give about 30 draws a second without raising
    // skipCount; two more seconds raise it to 1.
    runFrames(fake, timer, 60 * 4, halfSpeed);
    EXPECT_EQ(timer->skipCount, 0u);
    EXPECT_NEAR(timer->drawsLastSecond, 30u, 2u);
    runFrames(fake, timer, 60 * 2, halfSpeed);
    EXPECT_EQ(timer->skipCount, 1u);
    // With N = 1 every second frame is drawn, which this machine keeps up with.
    std::vector<bool> drawn;
    runFrames(fake, timer, 60 * 20, halfSpeed, &drawn);
    EXPECT_EQ(timer->skipCount, 1u);
    EXPECT_GE(timer->drawsLastSecond, 25u);
    kovTimerDestroy(timer);
}

TEST_F(KovTimer, SkipCountNeverExceedsTwo)
{
    KOVRA_TIMER* timer = kovTimerCreate(60);
    // Drawn frames cost 80 ms and skipped ones 5 ms, far too slow for 60 fps, yet after 40 seconds
    // skipCount stands at 2.
    runFrames(fake, timer, 60 * 40, [](bool draws) { return draws ? 80.0 : 5.0; });
    EXPECT_EQ(timer->skipCount, 2u);
    kovTimerDestroy(timer);
}

TEST_F(KovTimer, LongStallDoesNotRaiseTheSkipCount)
{
    KOVRA_TIMER* timer = kovTimerCreate(60);
    auto normal = [](bool) { return 5.0; };
    runFrames(fake, timer, 60, normal);
    // A single six-second jump must not count as lasting slowness: from the third frame after it
    // every frame is drawn.
    fake.advanceMs(6000); // one frame hangs for six seconds
    std::vector<bool> drawn;
    runFrames(fake, timer, 60 * 10, normal, &drawn);
    EXPECT_EQ(timer->skipCount, 0u);
    // Straight after the stall every frame is drawn again.
    EXPECT_EQ(std::count(drawn.begin() + 2, drawn.end(), false), 0);
    EXPECT_EQ(timer->drawsLastSecond, 60u);
    kovTimerDestroy(timer);
}

TEST_F(KovTimer, AddDelayLengthensTheNextFrame)
{
    KOVRA_TIMER* timer = kovTimerCreate(60);
    const uint32_t lastDraw = timer->lastDraw;
    kovTimerAddDelay(timer, 5);
    EXPECT_EQ(timer->lastDraw, lastDraw + 5);
    kovTimerStep(timer);
    // The first due of 16 ms plus the 5 ms delay gives 21, and the wait covers all of it.
    EXPECT_EQ(timer->due, 21u);
    const uint32_t start = fake.ms();
    kovTimerWaitFrame(timer);
    EXPECT_EQ(fake.ms() - start, 21u);
    kovTimerDestroy(timer);

    // A first wait for the peer beyond 65.5 s is added whole.
    timer = kovTimerCreate(60);
    kovTimerAddDelay(timer, 70'000);
    kovTimerStep(timer);
    // 70,000 ms of delay plus the first 16 ms due gives 70,016.
    EXPECT_EQ(timer->due, 70'016u);
    kovTimerDestroy(timer);
}

TEST_F(KovTimer, WaitSleepsToShortlyBeforeTheDeadlineAndSpinsTheRest)
{
    fake.now = 7'000'000'000; // on a millisecond boundary
    fake.spinStep = 10'000;
    kovTimerWait(10);
    ASSERT_EQ(fake.sleeps.size(), 1u);
    // Waiting 10 ms from 7 s gives a deadline of 7.010 s. One sleep is asked to end
    // KOV_TIMER_SPIN_NS before it, then reads of 10 µs each spin out the rest and stop within two
    // steps past the deadline.
    EXPECT_EQ(fake.sleeps[0], 7'010'000'000u - KOV_TIMER_SPIN_NS);
    EXPECT_GE(fake.reads, static_cast<int>(KOV_TIMER_SPIN_NS / fake.spinStep) - 1);
    EXPECT_GE(fake.now, 7'010'000'000u);
    EXPECT_LT(fake.now, 7'010'000'000u + 2 * fake.spinStep);
}

TEST_F(KovTimer, ShortWaitsOnlySpin)
{
    kovTimerWait(0);
    // A zero wait returns without reading the clock.
    EXPECT_EQ(fake.reads, 0);
    fake.now = 7'000'900'000; // 0.1 ms before the next millisecond
    // Starting 0.1 ms before a millisecond boundary, the wait requests no sleep and reaches the
    // boundary through reads alone.
    kovTimerWait(1);
    EXPECT_TRUE(fake.sleeps.empty());
    EXPECT_GE(fake.now, 7'001'000'000u);
}

TEST(KovTimerRealClock, IdleSixtyFpsLoopKeepsTimeWithoutBurningACore)
{
    kovTimerInit();
    KOVRA_TIMER* timer = kovTimerCreate(60);
    rusage before{}, after{};
    // RUSAGE_THREAD counts only this thread's user and system time, so the share measured is that
    // of the frame loop.
    getrusage(RUSAGE_THREAD, &before);
    auto wallNow = [] {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
    };
    const double wallStart = wallNow();
    for (int i = 0; i < 60; ++i) {
        kovTimerStep(timer);
        kovTimerWaitFrame(timer);
    }
    const double wall = wallNow() - wallStart;
    getrusage(RUSAGE_THREAD, &after);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    const double cpu = seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_stime);
    RecordProperty("wall_ms", static_cast<int>(wall * 1000));
    // cpu / wall * 10000 records the share of a core as a percentage times 100; 60 frames must
    // take 1 s ± 0.1 s and less than a quarter of a core.
    RecordProperty("cpu_percent_x100", static_cast<int>(cpu / wall * 10000));
    std::printf("idle 60 fps loop: %.1f ms wall, %.2f%% of a core\n", wall * 1000, cpu / wall * 100);
    EXPECT_NEAR(wall, 1.0, 0.1);
    EXPECT_LT(cpu / wall, 0.25);
    kovTimerDestroy(timer);
    kovTimerTerm();
}

} // namespace
