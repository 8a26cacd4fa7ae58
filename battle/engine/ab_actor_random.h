#pragma once

#include <cstdint>
#include <memory>

struct KOVRA_RAND;

namespace ab {

// The script actors that draw from a generator of their own instead of the
// battle's shared one: those that need not run the same way in a recording
// and its replay, or on two peers (a brain does not run in a replay), and so
// must not move the shared generator that the players and the stage draw
// from.
enum class RandomActor : uint32_t {
    brain = 1,
};

// A generator of one actor, seeded from the battle's seed, the actor's kind
// and its player, so that the same battle gives the actor the same numbers.
class ActorRandom {
public:
    // Never seeds with 0, which would take the clock.
    static uint32_t seedOf(uint32_t battleSeed, RandomActor kind, int32_t player);

    // Starts the sequence of the seed over.
    void reseed(uint32_t battleSeed, RandomActor kind, int32_t player);
    // Null before the first reseed.
    KOVRA_RAND* get() const { return state_.get(); }

private:
    struct Free {
        void operator()(KOVRA_RAND* state) const;
    };
    std::unique_ptr<KOVRA_RAND, Free> state_;
};

} // namespace ab
