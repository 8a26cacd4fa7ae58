#pragma once

#include "model/anim/l3d_jump_plan.h"

#include <cstdint>
#include <vector>

// Where an event timeline stands: its current frame (-1 after a reset, so
// the first step runs frame 0) and the first event that has not run.
struct L3D_TIMELINE_POSITION {
    std::int32_t frame = -1;
    std::uint32_t next = 0;
};

// The jump plan of a timeline of `count` events sorted by frame, made when
// the timeline is built. `jumpOf(i, target)` tells whether event i is a jump
// and to which frame; in a pass the last jump wins.
template <class FrameOf, class JumpOf>
std::vector<std::uint32_t> l3dPlanTimeline(std::uint32_t count, FrameOf&& frameOf, JumpOf&& jumpOf)
{
    return l3dPlanJumps(count, frameOf, [&](std::uint32_t first, std::uint32_t end, std::int32_t& target) {
        bool jumps = false;
        for (std::uint32_t i = first; i < end; ++i) {
            std::int32_t to = 0;
            if (jumpOf(i, to)) {
                jumps = true;
                target = to;
            }
        }
        return jumps;
    });
}

// One frame of a timeline of `count` events sorted by frame with its jump
// plan. `frameOf(i)` gives event i's frame (compared as signed); `work(i,
// target)` runs event i and returns true when it asks to jump to `target`.
// A jump goes back to the target and runs its events in the same call. A
// jump that would land on a frame this call has run already ends the call
// instead: the timeline stands just before the target, whose events run in
// the next call. So a call runs each event at most once.
template <class FrameOf, class Work>
void l3dTimelineStep(L3D_TIMELINE_POSITION& position, std::uint32_t count, const std::vector<std::uint32_t>& plan,
                     FrameOf&& frameOf, Work&& work)
{
    const auto pass = [&](std::int32_t& target) {
        bool jumped = false;
        while (position.next < count && frameOf(position.next) <= position.frame) {
            const std::uint32_t index = position.next++;
            std::int32_t asked = 0;
            if (work(index, asked)) {
                jumped = true;
                target = asked;
            }
        }
        return jumped;
    };
    position.frame = static_cast<std::int32_t>(static_cast<std::uint32_t>(position.frame) + 1u);
    const std::uint32_t firstBegin = position.next;
    std::int32_t target = 0;
    bool jumped = pass(target);
    L3DJumpWalk walk(firstBegin, position.next);
    while (jumped) {
        const std::uint32_t first = l3dFirstEventFrom(count, frameOf, target);
        if (first < count && frameOf(first) == target && !walk.MayLand(first, plan)) {
            position.frame = static_cast<std::int32_t>(static_cast<std::uint32_t>(target) - 1u);
            position.next = first;
            return;
        }
        position.frame = target;
        position.next = first;
        jumped = pass(target);
    }
}
