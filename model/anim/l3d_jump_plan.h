#pragma once

#include <cstdint>
#include <vector>

// Timelines of events sorted by frame (object event timelines and effect
// parts) run the events of a frame as one pass; a pass may jump to another
// frame, whose events then run in the same step. Data can make jumps lead
// back to a frame the step has already run, which would repeat without end.
// A jump plan, made once per timeline in time linear in its events, tells a
// step at its first landing how many landings it can make before it would
// land on a frame it has run; the step then ends there, so a step runs each
// event at most once and costs its events.

constexpr std::uint32_t L3D_JUMP_NONE = 0xFFFFFFFFu;

// The first event whose frame is not below `frame` (count when none): a
// binary search, as the events are sorted.
template <class FrameOf>
std::uint32_t l3dFirstEventFrom(std::uint32_t count, FrameOf&& frameOf, std::int32_t frame)
{
    std::uint32_t low = 0;
    std::uint32_t high = count;
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        if (frameOf(middle) < frame)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// The first event of the frame `frame`, or L3D_JUMP_NONE when no event has
// that frame.
template <class FrameOf>
std::uint32_t l3dEventsOfFrame(std::uint32_t count, FrameOf&& frameOf, std::int32_t frame)
{
    const std::uint32_t first = l3dFirstEventFrom(count, frameOf, frame);
    return first < count && frameOf(first) == frame ? first : L3D_JUMP_NONE;
}

// From `next`, where the pass over the frame starting at event i lands (the
// first event of the frame it jumps to; L3D_JUMP_NONE when it does not
// jump, or jumps to a frame without events, or i does not start a frame):
// for each first event of a frame, the landings a step that first lands
// there can make before one would repeat a frame, and 0 where the landings
// end by themselves.
std::vector<std::uint32_t> l3dJumpLimits(const std::vector<std::uint32_t>& next);

// The plan of `count` sorted events. `passJump(first, end, target)` tells
// whether the pass over the events [first, end) of one frame jumps, and to
// which frame.
template <class FrameOf, class PassJump>
std::vector<std::uint32_t> l3dPlanJumps(std::uint32_t count, FrameOf&& frameOf, PassJump&& passJump)
{
    std::vector<std::uint32_t> next(count, L3D_JUMP_NONE);
    for (std::uint32_t first = 0; first < count;) {
        std::uint32_t end = first + 1;
        while (end < count && frameOf(end) == frameOf(first))
            ++end;
        std::int32_t target = 0;
        if (passJump(first, end, target))
            next[first] = l3dEventsOfFrame(count, frameOf, target);
        first = end;
    }
    return l3dJumpLimits(next);
}

// The landings of one step. The step's first pass ran the events
// [firstBegin, firstEnd); each later pass runs the events of one frame.
class L3DJumpWalk {
public:
    L3DJumpWalk(std::uint32_t firstBegin, std::uint32_t firstEnd) : firstBegin_(firstBegin), firstEnd_(firstEnd) {}

    // Whether the step may land on the frame whose first event is `first`
    // and run it; false when it has run that frame already.
    bool MayLand(std::uint32_t first, const std::vector<std::uint32_t>& limits)
    {
        if (first >= firstBegin_ && first < firstEnd_)
            return false;
        ++landings_;
        if (landings_ == 1)
            limit_ = first < limits.size() ? limits[first] : 0;
        return limit_ == 0 || landings_ <= limit_;
    }

private:
    std::uint32_t firstBegin_;
    std::uint32_t firstEnd_;
    std::uint32_t landings_ = 0;
    std::uint32_t limit_ = 0;
};
