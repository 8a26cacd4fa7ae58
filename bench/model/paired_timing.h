#pragma once

// Our step and its plain peer timed side by side, the way the model
// benchmarks compare them. Includes the allocation counter, so the same one
// source file of a benchmark program includes this header.
#include "counted_allocations.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <limits>

// Runs `ours` and then `peer` once an iteration, each timed on the thread's
// processor clock, and reports the least time of each (as `oursCounter` and
// "glm_us"), their ratio and what `ours` allocated.
template <class Ours, class Peer>
void TimeAgainstPeer(benchmark::State& state, const char* oursCounter, Ours&& ours, Peer&& peer)
{
    double oursLeast = std::numeric_limits<double>::max();
    double peerLeast = std::numeric_limits<double>::max();
    std::uint64_t warmAllocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = allocations.load();
        const double start = Seconds();
        ours();
        const double middle = Seconds();
        warmAllocations += allocations.load() - before;
        peer();
        const double end = Seconds();
        oursLeast = std::min(oursLeast, middle - start);
        peerLeast = std::min(peerLeast, end - middle);
    }
    state.counters[oursCounter] = oursLeast * 1e6;
    state.counters["glm_us"] = peerLeast * 1e6;
    state.counters["time_ratio"] = oursLeast / peerLeast;
    state.counters["allocations"] = static_cast<double>(warmAllocations);
}
