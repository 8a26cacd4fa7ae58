#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "render/renderer/l3d_radix_sort.h"

// The order of squared view distances, as the alpha queue sorts its groups
// and triangles: l3dRadixSort against std::sort of (key, index) pairs, which
// the peer builds from the keys every time as the sort must.
namespace {

std::vector<float> randomKeys(std::size_t count)
{
    std::mt19937 random(42);
    std::uniform_real_distribution<float> distance(0.5f, 400.0f);
    std::vector<float> keys(count);
    for (float& key : keys) {
        const float d = distance(random);
        key = d * d;
    }
    return keys;
}

void BM_RadixSort(benchmark::State& state)
{
    const std::vector<float> keys = randomKeys(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const std::uint32_t* order = l3dRadixSort(static_cast<std::uint32_t>(keys.size()), keys.data());
        benchmark::DoNotOptimize(order);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdSortPairs(benchmark::State& state)
{
    const std::vector<float> keys = randomKeys(static_cast<std::size_t>(state.range(0)));
    std::vector<std::pair<float, std::uint32_t>> pairs(keys.size());
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < keys.size(); ++i)
            pairs[i] = {keys[i], i};
        std::sort(pairs.begin(), pairs.end());
        benchmark::DoNotOptimize(pairs.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_RadixSort)->Arg(256)->Arg(4096)->Arg(65536);
BENCHMARK(BM_StdSortPairs)->Arg(256)->Arg(4096)->Arg(65536);

} // namespace
