// Event timelines: due events run once in order, jumps go back and run the
// target frame's events in the same step, and a step that would land on a
// frame it has run already ends there, so no step runs an event twice.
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

std::vector<std::uint32_t> Plan(const std::vector<Event>& events)
{
    return l3dPlanTimeline(
        static_cast<std::uint32_t>(events.size()), [&](std::uint32_t i) { return events[i].frame; },
        [&](std::uint32_t i, std::int32_t& target) {
            target = events[i].target;
            return events[i].jump;
        });
}

// Runs `steps` steps; each step's run events as their indices, "|" between
// steps.
std::string Play(const std::vector<Event>& events, int steps, L3D_TIMELINE_POSITION& position)
{
    const std::vector<std::uint32_t> plan = Plan(events);
    std::string log;
    for (int s = 0; s < steps; ++s) {
        l3dTimelineStep(
            position, static_cast<std::uint32_t>(events.size()), plan,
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

TEST(Timeline, AStepEndsWhereItWouldLandOnAFrameItHasRun)
{
    const struct {
        const char* what;
        std::vector<Event> events;
        int steps;
        std::string log;
        std::int32_t frame;
    } cases[] = {
        // The jump waits for the next step, which runs frame 0 again.
        {"a jump to its own frame", {{0, false, 0}, {0, true, 0}}, 3, "01|01|01|", -1},
        // 10 and 20 send each other back: each runs once a step.
        {"two frames in a cycle", {{10, true, 20}, {20, true, 10}}, 12, "||||||||||01|01|", 9},
        // 5 leads into the cycle of 3 and 4; later steps run the cycle once.
        {"a cycle after a way in", {{0, true, 5}, {3, true, 4}, {4, true, 3}, {5, true, 3}}, 3, "0312|12|12|", 2},
        // Landing on a frame of the step's first pass ends it too.
        {"back into the first pass", {{-2, false, 0}, {0, true, -2}}, 2, "01|0|", -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        L3D_TIMELINE_POSITION position;
        EXPECT_EQ(Play(c.events, c.steps, position), c.log);
        EXPECT_EQ(position.frame, c.frame);
    }
}

TEST(Timeline, AStepRunsEachEventOnceAndSeeksBySearching)
{
    // 2000 events on one frame that all jump back to it: each runs once a
    // step (the plain loop ran every event once per jump).
    std::vector<Event> loop(2000, Event{7, true, 7});
    const std::vector<std::uint32_t> loopPlan = Plan(loop);
    L3D_TIMELINE_POSITION position{6, 0};
    for (int step = 0; step < 3; ++step) {
        std::uint64_t runs = 0;
        l3dTimelineStep(
            position, static_cast<std::uint32_t>(loop.size()), loopPlan, [&](std::uint32_t i) { return loop[i].frame; },
            [&](std::uint32_t i, std::int32_t& target) {
                ++runs;
                target = loop[i].target;
                return true;
            });
        EXPECT_EQ(runs, loop.size());
        EXPECT_EQ(position.frame, 6);
    }

    // A chain of 4000 frames, each jumping to the one before, is honest: one
    // step runs it down in order, and each landing finds its frame by a
    // search rather than a scan from the start.
    constexpr std::int32_t kChain = 4000;
    std::vector<Event> chain;
    chain.push_back({0, false, 0});
    for (std::int32_t f = 1; f <= kChain; ++f)
        chain.push_back({f, true, f - 1});
    const std::vector<std::uint32_t> chainPlan = Plan(chain);
    L3D_TIMELINE_POSITION down{kChain - 1, kChain};
    std::vector<std::uint32_t> order;
    std::uint64_t frameReads = 0;
    l3dTimelineStep(
        down, static_cast<std::uint32_t>(chain.size()), chainPlan,
        [&](std::uint32_t i) {
            ++frameReads;
            return chain[i].frame;
        },
        [&](std::uint32_t i, std::int32_t& target) {
            order.push_back(i);
            target = chain[i].target;
            return chain[i].jump;
        });
    ASSERT_EQ(order.size(), chain.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        EXPECT_EQ(order[k], chain.size() - 1 - k);
    EXPECT_EQ(down.frame, 0);
    EXPECT_LT(frameReads, 32u * chain.size()) << "a scan from the start reads some eight million";
}

TEST(Timeline, TheLowestFrameAndTheLastFrameDoNotOverflow)
{
    // The lowest target goes back without overflowing.
    L3D_TIMELINE_POSITION low;
    const std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    EXPECT_EQ(Play({{0, true, lowest}}, 1, low), "0|");
    EXPECT_EQ(low.next, 0u);
    EXPECT_EQ(Play({{lowest, true, lowest}}, 2, low), "0|0|");
    // The frame counter wraps instead of overflowing.
    L3D_TIMELINE_POSITION last{std::numeric_limits<std::int32_t>::max(), 0};
    EXPECT_EQ(Play({{5, false, 0}}, 1, last), "|");
    EXPECT_EQ(last.frame, lowest);
}

} // namespace
