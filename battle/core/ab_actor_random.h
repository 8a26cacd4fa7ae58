#pragma once

#include <cstdint>
#include <memory>

struct KOVRA_RAND;

namespace ab {

// The script actors that draw random numbers from a generator of their own.
// Cameras and guides exist only for the views a machine shows, and a brain
// does not run when its battle is replayed: drawing from the battle's shared
// generator would make a replay or a peer with other views diverge.
enum class ActorRandomKind : uint32_t {
    Camera = 1,
    Guide = 2,
    Brain = 3,
};

// The seed of an actor's generator: a mix of the battle's seed, the actor's
// kind and its player (2 for none), the same on every machine that plays the
// battle. Never 0, which would make the generator read the clock.
uint32_t actorRandomSeed(uint32_t battleSeed, ActorRandomKind kind, int32_t playerIndex);

// An actor's own generator, seeded by actorRandomSeed.
class ActorRandom {
public:
    ActorRandom(uint32_t battleSeed, ActorRandomKind kind, int32_t playerIndex);

    KOVRA_RAND* get() const { return state_.get(); }

private:
    struct Free {
        void operator()(KOVRA_RAND* state) const;
    };
    std::unique_ptr<KOVRA_RAND, Free> state_;
};

} // namespace ab
