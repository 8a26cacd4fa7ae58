#pragma once

#include "tests/game/script_test_support.h"

#include "battle/rules/ab_pair_list.h"

#include <vector>

namespace battletest {

// The pairs of a list, terminator included.
inline std::vector<std::pair<int32_t, int32_t>> Pairs(const ab::PairList& list)
{
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const ab::Pair& pair : list.entries)
        out.emplace_back(pair.first, pair.second);
    return out;
}

} // namespace battletest
