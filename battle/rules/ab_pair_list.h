#pragma once

#include <cstdint>
#include <vector>

namespace ab {

struct Pair {
    int32_t first;
    int32_t second;
};

// The first value that ends a pair list.
inline constexpr int32_t PAIR_LIST_END = -1;

// Pairs ended by one whose first value is PAIR_LIST_END; consumers stop at
// the first such pair, wherever it stands. An absent list (a definition that
// asked for no default) has no entries at all.
struct PairList {
    std::vector<Pair> entries;

    // A list holding only the terminator.
    static PairList empty() { return {{{PAIR_LIST_END, 0}}}; }

    // Calls `visit` for each pair before the terminator.
    template <typename Visit>
    void forEach(Visit&& visit) const
    {
        for (const Pair& pair : entries) {
            if (pair.first == PAIR_LIST_END)
                return;
            visit(pair);
        }
    }
};

// What a hit does: the notify list (parameter index, delta) is applied to the
// player that is hit; the erase list (scoretip kind, count) erases
// scoretips.
struct HitLists {
    PairList notify;
    PairList erase;
};

} // namespace ab
