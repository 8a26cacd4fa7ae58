// Steps that data drives, on hostile data beside honest data of the same
// size in the same run: a timeline of 16000 events that all jump back to
// their own frame beside 16000 events spread one a frame, and the levels of
// a part group of 16000 entries that nest in a cycle beside 16000 entries on
// one root. Each iteration times both; the counters give the fastest time of
// each and their ratio (hostile / honest), which stays near 1 when the work
// is linear in the data.
#include "base/lerr/lerr.h"
#include "model/anim/l3d_partgroup_levels.h"
#include "model/anim/l3d_timeline.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include <time.h>

namespace {

// The thread's processor time, so that other work on a shared machine does
// not skew the ratio.
double Seconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void Report(benchmark::State& state, double hostile, double honest)
{
    state.counters["hostile_ms"] = hostile * 1e3;
    state.counters["honest_ms"] = honest * 1e3;
    state.counters["time_ratio"] = hostile / honest;
}

constexpr std::uint32_t kEvents = 16000;

struct Event {
    std::int32_t frame;
    bool jump;
    std::int32_t target;
};

// One step of each timeline from frame 0; the honest one steps 16000 times
// so that both run all their events.
double StepAll(const std::vector<Event>& events, int steps)
{
    const auto frameOf = [&](std::uint32_t i) { return events[i].frame; };
    const std::vector<std::uint32_t> plan =
        l3dPlanTimeline(kEvents, frameOf, [&](std::uint32_t i, std::int32_t& target) {
            target = events[i].target;
            return events[i].jump;
        });
    L3D_TIMELINE_POSITION position;
    std::uint64_t runs = 0;
    const double start = Seconds();
    for (int s = 0; s < steps; ++s) {
        l3dTimelineStep(position, kEvents, plan, frameOf, [&](std::uint32_t i, std::int32_t& target) {
            ++runs;
            target = events[i].target;
            return events[i].jump;
        });
    }
    const double seconds = Seconds() - start;
    benchmark::DoNotOptimize(runs);
    return seconds;
}

void TimelineJumpingToItself(benchmark::State& state)
{
    const std::vector<Event> hostile(kEvents, Event{0, true, 0});
    std::vector<Event> honest;
    for (std::uint32_t i = 0; i < kEvents; ++i)
        honest.push_back(Event{static_cast<std::int32_t>(i), false, 0});
    double ours = std::numeric_limits<double>::max();
    double peer = std::numeric_limits<double>::max();
    for (auto _ : state) {
        ours = std::min(ours, StepAll(hostile, 1));
        peer = std::min(peer, StepAll(honest, static_cast<int>(kEvents)));
    }
    Report(state, ours, peer);
}

// Entries (part, parent part or 0) over parts 1..n.
dbtl::rcptr<L3DPartGroupData> Group(const std::vector<dbtl::rcptr<L3DPartData>>& parts,
                                    const std::vector<std::pair<std::uint32_t, std::uint32_t>>& entries)
{
    dbtl::rcptr<L3DPartGroupData> group;
    group.Create();
    group->name.Assign("bench");
    for (const auto& [part, parent] : entries) {
        dbtl::rcptr<L3DPartInfoData> entry;
        entry.Create();
        entry->part = parts[part];
        if (parent != 0)
            entry->parentPart = parts[parent];
        group->entries.AddTail(entry);
    }
    return group;
}

void Quiet(const char*, const char*) {}

void PartGroupLevelsInACycle(benchmark::State& state)
{
    lErrSetMessageBoxHook(&Quiet);
    lErrSetMode(0);
    lLogSetThreshold(1);
    std::vector<dbtl::rcptr<L3DPartData>> parts(4);
    for (std::size_t i = 1; i < parts.size(); ++i)
        parts[i].Create();
    // Root 1; half the entries put 2 on 3, half put 3 on 2, and 2 hangs
    // from 1: every level has thousands of records until the level limit.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> cyclic = {{1, 0}, {2, 1}};
    for (std::uint32_t i = 2; i < kEvents; ++i)
        cyclic.push_back(i % 2 == 0 ? std::pair<std::uint32_t, std::uint32_t>{2, 3} : std::pair<std::uint32_t, std::uint32_t>{3, 2});
    std::vector<std::pair<std::uint32_t, std::uint32_t>> wide = {{1, 0}};
    for (std::uint32_t i = 1; i < kEvents; ++i)
        wide.push_back({2, 1});
    const dbtl::rcptr<L3DPartGroupData> hostile = Group(parts, cyclic);
    const dbtl::rcptr<L3DPartGroupData> honest = Group(parts, wide);
    double ours = std::numeric_limits<double>::max();
    double peer = std::numeric_limits<double>::max();
    for (auto _ : state) {
        const double start = Seconds();
        try {
            benchmark::DoNotOptimize(l3dPartGroupLevels(*hostile).size());
        } catch (...) {
        }
        const double middle = Seconds();
        benchmark::DoNotOptimize(l3dPartGroupLevels(*honest).size());
        const double end = Seconds();
        ours = std::min(ours, middle - start);
        peer = std::min(peer, end - middle);
    }
    Report(state, ours, peer);
}

} // namespace

BENCHMARK(TimelineJumpingToItself)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(PartGroupLevelsInACycle)->Unit(benchmark::kMillisecond)->Iterations(3);
