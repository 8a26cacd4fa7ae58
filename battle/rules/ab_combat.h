#pragma once

#include "battle/rules/ab_pair_list.h"
#include "battle/rules/ab_parameters.h"
#include "battle/units/ab_sphere_set.h"
#include "battle/units/ab_units.h"

#include <cstdint>
#include <vector>

namespace ab {

// What a player brings to hits: its parameters, its body and attack spheres,
// the damage it took this frame, and the attacks its script defined. A
// script names an attack by its handle: its place in the list counted from 1,
// so that 0 means none.
class CombatState {
public:
    // Appends an attack definition and answers its handle.
    int32_t addAttack(HitLists lists);
    // The definition of a handle, or null when the handle names none.
    const HitLists* findAttack(int32_t handle) const;
    // Forgets every definition and the pending attack.
    void clearAttacks();

    // A hit on this player: the damaged flag is set; each notify pair (index,
    // delta) changes that parameter by the clamping rule, unless the
    // parameter's conditions block it or the index names no parameter; the
    // damage direction points from this player toward the attacker, whose
    // offset to this player is `offset` (angle units; with no horizontal
    // offset, this player's own angle).
    void applyDamage(const PairList& notify, const Vec3i& offset, int32_t ownAngle);

    ParameterTable parameters;
    SphereSet bodySpheres;
    SphereSet attackSpheres;
    bool damaged = false;
    int32_t damageDirection = 0;
    std::vector<HitLists> attacks;
    // The handle of the attack being tested each frame, 0 for none.
    int32_t pendingAttack = 0;
};

// The attacker's pending attack against one victim: when the victim has body
// spheres and they touch the attacker's attack spheres, the victim takes the
// attack's notify list and the attack is spent (pending 0), so an attack hits
// at most one victim once.
void testAttack(CombatState& attacker, const Vec3i& attackerPosition, CombatState& victim,
                const Vec3i& victimPosition, int32_t victimAngle);

} // namespace ab
