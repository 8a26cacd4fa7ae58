/*
 * Turns the next 32-bit word of a seeded generator into a float in [0, 1] or an integer in an
 * inclusive range.
 */
#include "game/engine/engine_random.h"

#include "base/kov/kovrand.h"

#include <algorithm>

float engineRandomValue(KOVRA_RAND* random)
{
    return static_cast<float>(kovRandNext(random)) * 0x1p-32f;
}

int32_t engineRandomRange(KOVRA_RAND* random, int32_t a, int32_t b)
{
    const int64_t low = std::min(a, b);
    // Example: a = 5, b = 2 gives low 2 and span 4, and the word 0xC0000000 gives (4 x 0xC0000000)
    // >> 32 = 3, so the result is 5.
    const uint64_t span = static_cast<uint64_t>(int64_t{std::max(a, b)} - low) + 1;
    const uint64_t word = kovRandNext(random);
    return static_cast<int32_t>(low + static_cast<int64_t>((span * word) >> 32));
}
