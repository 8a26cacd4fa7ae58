#pragma once

#include <cstdint>

// Frame timer: paces the main loop at a fixed frame rate with adaptive
// frame skipping. Times are milliseconds of a monotonic clock as u32 with
// wrap-safe differences; periods are 16.16 fixed point so that 60 frames a
// second do not drift.

// The clock the framework reads; replaceable so the timer can be tested
// without sleeping. `nowNs` is monotonic nanoseconds; `sleepUntilNs` blocks
// until at least that time (it may return a little late).
struct KOVRA_CLOCK {
    uint64_t (*nowNs)(void* user);
    void (*sleepUntilNs)(void* user, uint64_t deadline);
    void* user;
};

// Null restores CLOCK_MONOTONIC.
void kovTimerSetClock(const KOVRA_CLOCK* clock);
uint32_t kovTimerNow();

// A stall this long (the frame due two seconds ago or more) resynchronises
// the timer instead of catching up frame by frame.
inline constexpr uint32_t KOV_TIMER_STALL_MS = 2000;
// The last fraction of a wait is spun instead of slept, for accuracy.
inline constexpr uint64_t KOV_TIMER_SPIN_NS = 250'000;

struct KOVRA_TIMER {
    uint32_t period;      // ms per frame, 16.16
    uint64_t accumulator; // 16.16, wide enough for a delay of any 32-bit ms; the integer part moves out every step
    bool skip;            // do not draw the next frame
    uint32_t skipCount;   // N: frames forcibly skipped between drawn frames (0-2)
    uint32_t skipRun;
    uint32_t frameStart; // ms: when the current frame was due to begin
    uint32_t due;        // length of the current frame in whole ms
    uint32_t secondStart;
    uint32_t framesThisSecond;
    uint32_t framesLastSecond;
    uint32_t drawsThisSecond;
    uint32_t drawsLastSecond;
    int32_t slowSeconds; // -1 right after a change
    uint32_t lastDraw;
    int32_t baseFrameRate;
    int32_t frameRate;
};

// Once per process; a clock that cannot be read is fatal ("Error: Can't init timer.").
void kovTimerInit();
void kovTimerTerm();

// A timer for `fps` frames a second, reset to now.
KOVRA_TIMER* kovTimerCreate(int32_t fps);
void kovTimerDestroy(KOVRA_TIMER* timer);
// Clocks to now, counters and N to 0 (engine start, and after the first frame).
void kovTimerReset(KOVRA_TIMER* timer);
// Rate = base + delta, at least 1.
void kovTimerSetFps(KOVRA_TIMER* timer, int32_t delta);
// Makes the next frame longer by ms, not counted against the drawing rule.
void kovTimerAddDelay(KOVRA_TIMER* timer, uint32_t ms);
// Once per frame, after update and drawing, before presenting: advances by
// one period and returns (and keeps) whether the next frame is skipped.
bool kovTimerStep(KOVRA_TIMER* timer);
// Waits for the rest of the current frame's due time (nothing when late)
// and moves the frame start on by it.
void kovTimerWaitFrame(KOVRA_TIMER* timer);
// Waits ms: sleeps to shortly before the deadline, spins the rest.
void kovTimerWait(uint32_t ms);
