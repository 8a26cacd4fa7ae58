#include "model/anim/l3d_jump_plan.h"

namespace {

enum class Visit : std::uint8_t { kNew, kOnPath, kDone };

} // namespace

// Each frame has at most one landing, so the frames and their landings form
// a functional graph: a path from a frame either ends or runs into a cycle.
// One walk per unvisited frame, stopping at the first frame already seen,
// gives every frame the number of distinct frames on its path and whether
// the path cycles.
std::vector<std::uint32_t> l3dJumpLimits(const std::vector<std::uint32_t>& next)
{
    const std::size_t count = next.size();
    std::vector<Visit> visit(count, Visit::kNew);
    std::vector<std::uint32_t> distinct(count, 0);
    std::vector<bool> cycles(count, false);
    std::vector<std::uint32_t> placeOnPath(count, 0);
    std::vector<std::uint32_t> path;
    for (std::uint32_t start = 0; start < count; ++start) {
        if (visit[start] != Visit::kNew || next[start] == L3D_JUMP_NONE)
            continue;
        path.clear();
        std::uint32_t at = start;
        while (at != L3D_JUMP_NONE && visit[at] == Visit::kNew) {
            visit[at] = Visit::kOnPath;
            placeOnPath[at] = static_cast<std::uint32_t>(path.size());
            path.push_back(at);
            at = next[at];
        }
        if (at != L3D_JUMP_NONE && visit[at] == Visit::kOnPath) {
            const std::uint32_t cycleStart = placeOnPath[at];
            const auto length = static_cast<std::uint32_t>(path.size() - cycleStart);
            for (std::size_t i = cycleStart; i < path.size(); ++i) {
                distinct[path[i]] = length;
                cycles[path[i]] = true;
                visit[path[i]] = Visit::kDone;
            }
            path.resize(cycleStart);
        }
        for (std::size_t i = path.size(); i-- > 0;) {
            const std::uint32_t frame = path[i];
            const std::uint32_t to = next[frame];
            distinct[frame] = to == L3D_JUMP_NONE ? 1 : distinct[to] + 1;
            cycles[frame] = to != L3D_JUMP_NONE && cycles[to];
            visit[frame] = Visit::kDone;
        }
    }
    std::vector<std::uint32_t> limits(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        if (cycles[i])
            limits[i] = distinct[i];
    }
    return limits;
}
