#pragma once

// One number for everything a battle's future depends on, so that a
// recording and its replays (or two runs that must agree) compare frame by
// frame.
#include "battle/actor/ab_player.h"
#include "battle/engine/ab_engine.h"

#include "base/kov/kovrand.h"
#include "game/controller/controller.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace battletest {

// FNV-1a over the bytes folded in.
class StateHash {
public:
    void fold(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
            value_ = (value_ ^ bytes[i]) * 1099511628211ull;
    }

    template <typename T>
    void fold(const T& value)
    {
        fold(&value, sizeof value);
    }

    // The players' places, motion, rotation, parameters and controller
    // flags, the system parameters (all but `skippedParameter`) and the
    // shared generator.
    void foldBattle(ab::Engine& battle, size_t skippedParameter = std::numeric_limits<size_t>::max())
    {
        for (size_t i = 0; i < ab::Engine::PLAYER_COUNT; ++i) {
            const ab::Player* player = battle.player(i);
            if (!player)
                continue;
            const ab::Motion& m = player->motion;
            for (const ab::Vec3i* v : {&player->position, &m.velocity, &m.limit, &m.acceleration, &m.ratio,
                                       &m.worldMove, &m.move, &player->damageTarget})
                fold(*v);
            fold(m.result);
            fold(player->rotation);
            fold(player->rotationAngle);
            for (size_t p = 0; p < player->combat.parameters.count(); ++p)
                fold(player->combat.parameters[p].value);
            fold(player->controller()->state().flagMask());
        }
        for (size_t p = 0; p < battle.systemParameters().count(); ++p)
            if (p != skippedParameter)
                fold(battle.systemParameters()[p].value);
        fold(battle.random(), sizeof(KOVRA_RAND));
    }

    uint64_t value() const { return value_; }

private:
    uint64_t value_ = 1469598103934665603ull;
};

// The hash of the battle alone.
inline uint64_t battleStateHash(ab::Engine& battle,
                                size_t skippedParameter = std::numeric_limits<size_t>::max())
{
    StateHash hash;
    hash.foldBattle(battle, skippedParameter);
    return hash.value();
}

} // namespace battletest
