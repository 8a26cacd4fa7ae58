#include "battle/engine/ab_actor_random.h"

#include "base/kov/kovrand.h"

#include <cstdlib>

namespace ab {

namespace {

// A 32-bit finaliser: every input bit reaches every output bit, so seeds
// that differ only in the kind or the player give unrelated sequences.
uint32_t mix(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

} // namespace

uint32_t ActorRandom::seedOf(uint32_t battleSeed, RandomActor kind, int32_t player)
{
    const uint32_t actor = static_cast<uint32_t>(kind) << 8 | (static_cast<uint32_t>(player) & 0xFFu);
    const uint32_t seed = mix(battleSeed ^ mix(actor));
    return seed != 0 ? seed : 1;
}

void ActorRandom::reseed(uint32_t battleSeed, RandomActor kind, int32_t player)
{
    state_.reset(kovRandCreate(seedOf(battleSeed, kind, player)));
}

void ActorRandom::Free::operator()(KOVRA_RAND* state) const
{
    std::free(state);
}

} // namespace ab
