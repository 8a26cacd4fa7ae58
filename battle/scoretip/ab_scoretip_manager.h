#pragma once

#include "battle/rules/ab_pair_list.h"
#include "battle/scoretip/ab_scoretip_define.h"
#include "battle/scoretip/ab_scoretip_token.h"
#include "battle/stage/ab_stage.h"
#include "battle/units/ab_units.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class L3DRenderer;

namespace ab {

class Battle;

// One kind of scoretip: a pool of tokens per player (pool p holds the tokens
// player p collects, its first `active` tokens on the field), what a
// collected token does to the player's parameters, and how tokens move.
struct ScoretipKind {
    int32_t count = 0;
    std::array<int32_t, 2> active{};
    std::array<std::vector<ScoretipToken>, 2> pools;
    // Absent (no entries) for a kind that changes nothing.
    PairList notify;
    ScoretipMotion motion;
};

// The small model tokens that burst out of a cancelled bullet, scatter,
// wait, then fly to a player who collects them. The system script defines
// the kinds; erase lists of hits spawn tokens; the battle step moves and
// collects them; the views draw them.
class ScoretipManager {
public:
    // The most kinds and tokens per pool a script may ask for.
    static constexpr int32_t MAX_KINDS = 4096;
    static constexpr int32_t MAX_POOL = 4096;

    explicit ScoretipManager(Battle& battle) : battle_(battle) {}
    ScoretipManager(const ScoretipManager&) = delete;
    ScoretipManager& operator=(const ScoretipManager&) = delete;

    size_t kindCount() const { return kinds_.size(); }
    const ScoretipKind& kind(size_t index) const { return kinds_[index]; }

    // Ends every token, then replaces the kinds by `count` empty ones (a
    // negative count gives none). False, with nothing changed, above
    // MAX_KINDS.
    bool resize(int32_t count);
    // Empties kind `index` (its tokens end first) and fills it from the
    // arguments; with a pool size, the model loads once from the system
    // directory and every token gets its own instance playing "normal". False,
    // with nothing changed, for an index outside the kinds or a pool above
    // MAX_POOL. A failing load leaves the kind empty.
    bool define(size_t index, const ScoretipDefineArgs& args);
    // The next free token of the player's pool of the kind appears at
    // `position` (units) and starts to scatter, drawing three values from
    // the battle's generator. Nothing when the pool is full, or the kind or
    // the player is outside the tables.
    void spawn(int32_t kind, int32_t player, const Vec3i& position);
    // What a cancelled bullet leaves: for each (kind, count) pair of an erase
    // list, count tokens of the kind for the player at `position`.
    void spawnErased(const PairList& erase, int32_t player, const Vec3i& position);
    // The battle step: every token of every kind moves; tokens that reach
    // their player's damage target are collected. The pools of absent
    // players stay as they are.
    void update();
    // Ends every token on the field; the kinds stay.
    void clear();
    // Draws every token on the field with the stage's light.
    void draw(L3DRenderer& renderer, const LVec3& lightDirection, const Color& light, const Color& ambient) const;

private:
    void releaseEffects(const ScoretipToken& token) const;
    void clearKind(ScoretipKind& kind) const;
    void updatePool(ScoretipKind& kind, size_t pool);

    Battle& battle_;
    std::vector<ScoretipKind> kinds_;
};

} // namespace ab
