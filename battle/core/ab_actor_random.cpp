/*
 * Seeds each actor's generator from a mix of the battle seed, the actor kind and the player, and
 * frees the generator's state with free when the ActorRandom goes.
 */
#include "battle/core/ab_actor_random.h"

#include "base/kov/kovrand.h"

#include <cstdlib>

namespace ab {

uint32_t actorRandomSeed(uint32_t battleSeed, ActorRandomKind kind, int32_t playerIndex)
{
    // The finaliser of SplitMix64: neighbouring inputs (player 0 and 1 of
    // one kind) give unrelated seeds.
    uint64_t x = (uint64_t{battleSeed} << 32) | (static_cast<uint64_t>(kind) << 8) |
                 static_cast<uint8_t>(playerIndex);
    // Packed first: the seed from bit 32, the kind from bit 8 and the player's low byte below, so
    // player 2 stays 2 and -1 would become 255.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    // Folding the high half into the low half lets all 64 mixed bits reach the 32-bit seed.
    const auto seed = static_cast<uint32_t>(x ^ (x >> 32));
    return seed != 0 ? seed : 1;
}

ActorRandom::ActorRandom(uint32_t battleSeed, ActorRandomKind kind, int32_t playerIndex)
    : state_(kovRandCreate(actorRandomSeed(battleSeed, kind, playerIndex)))
{
}

void ActorRandom::Free::operator()(KOVRA_RAND* state) const
{
    std::free(state);
}

} // namespace ab
