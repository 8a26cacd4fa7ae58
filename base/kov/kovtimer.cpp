/*
 * Paces frames through a replaceable clock, an atomic pointer to a KOVRA_CLOCK that defaults to
 * CLOCK_MONOTONIC and is read by kovTimerNow and kovTimerWait. Each frame, kovTimerStep adds the
 * 16.16 period to the accumulator and moves its whole milliseconds into `due`. It then decides
 * whether the next frame is drawn, and once a second compares the draw count with a threshold that
 * may raise the forced skip count. kovTimerWaitFrame then waits out `due` and advances frameStart
 * by it. kovTimerSetFps must run before the first step, because it alone sets `period`.
 */
#include "base/kov/kovtimer.h"

#include "base/kov/kovcpu.h"

#include "base/kov/kovreport.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <ctime>

namespace {

constexpr uint64_t kNsPerMs = 1'000'000;

uint64_t monotonicNs(void*)
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(ts.tv_nsec);
}

void monotonicSleepUntil(void*, uint64_t deadline)
{
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(deadline / 1'000'000'000u);
    ts.tv_nsec = static_cast<long>(deadline % 1'000'000'000u);
    // The deadline is absolute, so retrying after EINTR does not lengthen the sleep.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

const KOVRA_CLOCK monotonicClock{monotonicNs, monotonicSleepUntil, nullptr};
// Loads are relaxed: a caller only needs some valid clock, not ordering with other data.
std::atomic<const KOVRA_CLOCK*> activeClock{&monotonicClock};
bool timerReady = false;

uint64_t nowNs()
{
    const KOVRA_CLOCK* clock = activeClock.load(std::memory_order_relaxed);
    return clock->nowNs(clock->user);
}

uint32_t roundFixed(float value)
{
    return static_cast<uint32_t>(std::lround(value));
}

} // namespace

void kovTimerSetClock(const KOVRA_CLOCK* clock)
{
    activeClock.store(clock ? clock : &monotonicClock);
}

uint32_t kovTimerNow()
{
    // Truncating to 32 bits wraps about every 49.7 days; the timer only uses differences, which
    // stay right across the wrap.
    return static_cast<uint32_t>(nowNs() / kNsPerMs);
}

void kovTimerInit()
{
    if (timerReady)
        return;
    timespec ts{};
    // A failure is only reported; the timer is marked ready either way, so later calls do not
    // report it again.
    if (clock_getres(CLOCK_MONOTONIC, &ts) != 0 || clock_gettime(CLOCK_MONOTONIC, &ts) != 0)
        kovReportText(KOV_REPORT_ERROR, u"Error: Can't init timer.");
    timerReady = true;
}

void kovTimerTerm()
{
    timerReady = false;
}

KOVRA_TIMER* kovTimerCreate(int32_t fps)
{
    auto* timer = new KOVRA_TIMER{};
    timer->baseFrameRate = fps;
    // frameRate starts at 0 so that kovTimerSetFps(0) never finds the rate unchanged and always
    // computes `period`.
    timer->frameRate = 0;
    kovTimerSetFps(timer, 0);
    kovTimerReset(timer);
    return timer;
}

void kovTimerDestroy(KOVRA_TIMER* timer)
{
    delete timer;
}

void kovTimerReset(KOVRA_TIMER* timer)
{
    const uint32_t now = kovTimerNow();
    timer->accumulator = 0;
    timer->skip = false;
    timer->skipCount = 0;
    timer->skipRun = 0;
    timer->frameStart = now;
    timer->due = 0;
    timer->secondStart = now;
    timer->framesThisSecond = 0;
    timer->framesLastSecond = 0;
    timer->drawsThisSecond = 0;
    timer->drawsLastSecond = 0;
    timer->slowSeconds = 0;
    timer->lastDraw = now;
}

void kovTimerSetFps(KOVRA_TIMER* timer, int32_t delta)
{
    int32_t rate = timer->baseFrameRate + delta;
    if (rate < 1)
        rate = 1;
    if (rate == timer->frameRate)
        return;
    timer->frameRate = rate;
    // Starting the count at -1 gives a changed rate one extra second before slow seconds can raise
    // N.
    timer->slowSeconds = -1;
    // For 60 fps the period is round(16.667 × 65536) = 1092267, so successive steps give `due` of
    // 16, 17 and 17 ms, which is 50 ms per three frames.
    timer->period = roundFixed(1000.0f / static_cast<float>(rate) * 65536.0f);
}

void kovTimerAddDelay(KOVRA_TIMER* timer, uint32_t ms)
{
    // The delay goes into the accumulator, so it lengthens the next `due`. lastDraw moves with it,
    // so the delay does not count toward the one-draw-a-second rule.
    timer->accumulator += uint64_t{ms} << 16;
    timer->lastDraw += ms;
}

bool kovTimerStep(KOVRA_TIMER* timer)
{
    timer->accumulator += timer->period;
    // The integer part is clamped to UINT32_MAX, and only the 16-bit fraction is carried over.
    timer->due = static_cast<uint32_t>(std::min<uint64_t>(timer->accumulator >> 16, UINT32_MAX));
    timer->accumulator &= 0xFFFF;

    const uint32_t now = kovTimerNow();
    if (now - timer->frameStart >= KOV_TIMER_STALL_MS) {
        // A long stall: start afresh from now rather than running the lost
        // frames undrawn and judging the catch-up as slow seconds (which
        // would raise N for good).
        timer->frameStart = now - timer->due;
        timer->secondStart = now;
        timer->framesThisSecond = 1;
        timer->drawsThisSecond = 1;
        timer->skipRun = 0;
        timer->lastDraw = now;
        timer->skip = false;
        return false;
    }

    // A frame is skipped for lateness when the current frame's due time has already passed.
    bool skip = now - timer->frameStart >= timer->due;
    // With N forced skips, skipRun counts 1..N, and those frames are skipped; on N+1 it resets to
    // 0 and that frame falls back to the lateness test alone.
    if (timer->skipCount > 0) {
        if (++timer->skipRun > timer->skipCount)
            timer->skipRun = 0;
        else
            skip = true;
    }
    // A frame is drawn whenever a second has passed since the last drawn one, however late the
    // frame is.
    if (now - timer->lastDraw >= 1000)
        skip = false;
    if (!skip)
        timer->lastDraw = now;
    ++timer->framesThisSecond;
    if (!skip)
        ++timer->drawsThisSecond;

    if (now - timer->secondStart >= 1000) {
        timer->framesLastSecond = timer->framesThisSecond;
        timer->drawsLastSecond = timer->drawsThisSecond;
        timer->framesThisSecond = 0;
        timer->drawsThisSecond = 0;
        // Adding 1000 instead of taking `now` keeps the one-second windows on a fixed grid.
        timer->secondStart += 1000;
        const uint32_t rate = static_cast<uint32_t>(timer->frameRate);
        const uint32_t n = timer->skipCount;
        // The threshold is the midpoint of rate/(N+2) and rate/(N+1): at 60 fps it is (30+60)/2 =
        // 45 draws for N=0 and (20+30)/2 = 25 for N=1.
        const uint32_t threshold = (rate / (n + 2) + rate / (n + 1)) / 2;
        if (timer->drawsLastSecond < threshold) {
            // Five slow seconds in a row raise N, up to 2. N falls back to 0 only through
            // kovTimerReset.
            if (++timer->slowSeconds >= 5 && timer->skipCount < 2) {
                ++timer->skipCount;
                timer->slowSeconds = -1;
            }
        } else {
            timer->slowSeconds = 0;
        }
    }
    timer->skip = skip;
    return skip;
}

void kovTimerWaitFrame(KOVRA_TIMER* timer)
{
    const uint32_t elapsed = kovTimerNow() - timer->frameStart;
    // frameStart advances by `due` even when the frame is late, so the schedule is kept and later
    // frames catch up.
    if (elapsed < timer->due)
        kovTimerWait(timer->due - elapsed);
    timer->frameStart += timer->due;
    timer->due = 0;
}

void kovTimerWait(uint32_t ms)
{
    if (ms == 0)
        return;
    const KOVRA_CLOCK* clock = activeClock.load(std::memory_order_relaxed);
    const uint64_t start = clock->nowNs(clock->user);
    // Done when the millisecond count has moved on by ms.
    const uint64_t deadline = (start / kNsPerMs + ms) * kNsPerMs;
    // The wait sleeps to 250 µs before the deadline and spins the rest, as a sleep may wake late.
    if (deadline - start > KOV_TIMER_SPIN_NS)
        clock->sleepUntilNs(clock->user, deadline - KOV_TIMER_SPIN_NS);
    while (clock->nowNs(clock->user) < deadline)
        kovCpuRelax();
}
