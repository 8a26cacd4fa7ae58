#pragma once

#include <cstdint>
#include <limits>

// Where an event timeline stands: its current frame (-1 after a reset, so
// the first step runs frame 0) and the first event that has not run.
struct L3D_TIMELINE_POSITION {
    std::int32_t frame = -1;
    std::uint32_t next = 0;
};

// One frame of a timeline of `count` events sorted by frame. `frameOf(i)`
// gives event i's frame (compared as signed); `work(i, target)` runs event
// i and returns true when it asks to jump to `target`. A jump goes back to
// the target and runs its events in the same call; a timeline that keeps
// jumping stops after count + 1 jumps, so it always finishes its frame.
template <class FrameOf, class Work>
void l3dTimelineStep(L3D_TIMELINE_POSITION& position, std::uint32_t count, FrameOf&& frameOf, Work&& work)
{
    for (std::uint32_t jumps = 0;; ++jumps) {
        position.frame = static_cast<std::int32_t>(static_cast<std::uint32_t>(position.frame) + 1u);
        bool jumped = false;
        std::int32_t target = 0;
        while (position.next < count && frameOf(position.next) <= position.frame) {
            const std::uint32_t index = position.next++;
            std::int32_t asked = 0;
            if (work(index, asked)) {
                jumped = true;
                target = asked;
            }
        }
        if (!jumped || jumps > count)
            return;
        position.frame = target == std::numeric_limits<std::int32_t>::min() ? target : target - 1;
        position.next = 0;
        while (position.next < count && frameOf(position.next) < target)
            ++position.next;
    }
}
