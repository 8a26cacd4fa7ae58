#pragma once

#include "battle/rules/ab_pair_list.h"

#include <cstdint>

namespace ab {

// What the system script gives for one kind of scoretip. The manager copies
// what it keeps; the name and the list are only borrowed for the call.
struct ScoretipDefineArgs {
    // The model, resolved against the battle's system directory.
    const char16_t* geometryName = u"";
    // Tokens per player.
    int32_t count = 0;
    // (parameter index, delta) pairs applied to the collecting player; null
    // for none.
    const PairList* notifyPlayers = nullptr;
    int32_t step0Span = 0;
    float step0Speed = 0.0f;
    float yMin = 0.0f;
    float yMax = 0.0f;
    int32_t step1Span = 0;
    float step2Speed = 0.0f;
};

} // namespace ab
