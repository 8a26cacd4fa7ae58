// Event timelines: due events run once in order, jumps go back and run the
// target frame's events in the same step, a self-jumping timeline ends.
#include "model/anim/l3d_timeline.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

struct Event {
    std::int32_t frame;
    bool jump;
    std::int32_t target;
};

// Runs `steps` steps; each step's run events as their indices, "|" between
// steps.
std::string Play(const std::vector<Event>& events, int steps, L3D_TIMELINE_POSITION& position)
{
    std::string log;
    for (int s = 0; s < steps; ++s) {
        l3dTimelineStep(
            position, static_cast<std::uint32_t>(events.size()),
            [&](std::uint32_t i) { return events[i].frame; },
            [&](std::uint32_t i, std::int32_t& target) {
                log += std::to_string(i);
                target = events[i].target;
                return events[i].jump;
            });
        log += "|";
    }
    return log;
}

TEST(Timeline, StepsAndJumps)
{
    const struct {
        std::vector<Event> events;
        int steps;
        std::string log;
    } cases[] = {
        // Due events run once each, two on one frame in order.
        {{{0, false, 0}, {2, false, 0}, {2, false, 0}}, 4, "0||12||"},
        // A jump at frame 3 back to 1: the events of frame 1 run in the same
        // step, and frames 2 and 3 come again.
        {{{1, false, 0}, {2, false, 0}, {3, true, 1}}, 6, "|0|1|20|1|20|"},
        // Events after the jump on the same frame still run; the later jump's
        // target wins.
        {{{0, false, 0}, {1, true, 5}, {1, true, 0}, {1, false, 0}}, 2, "0|1230|"},
        // A jump forward skips the events before the target.
        {{{0, true, 3}, {1, false, 0}, {3, false, 0}}, 2, "02||"},
    };
    for (const auto& c : cases) {
        L3D_TIMELINE_POSITION position;
        EXPECT_EQ(Play(c.events, c.steps, position), c.log);
    }
}

TEST(Timeline, ASelfJumpingTimelineFinishesItsStep)
{
    L3D_TIMELINE_POSITION position;
    // Two events: three jumps, four passes, then the next frame.
    EXPECT_EQ(Play({{0, false, 0}, {0, true, 0}}, 2, position), "01010101||");
    // The lowest target goes back without overflowing.
    L3D_TIMELINE_POSITION low;
    const std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    EXPECT_EQ(Play({{0, true, lowest}}, 1, low), "0|");
    EXPECT_EQ(low.next, 0u);
    // The frame counter wraps instead of overflowing.
    L3D_TIMELINE_POSITION last{std::numeric_limits<std::int32_t>::max(), 0};
    EXPECT_EQ(Play({{5, false, 0}}, 1, last), "|");
    EXPECT_EQ(last.frame, lowest);
}

} // namespace
