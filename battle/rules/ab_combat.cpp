/*
 * Keeps a fighter's attacks under one-based handles, with 0 meaning none, and resolves hits.
 * testAttack checks the attacker's pending attack against the victim's body spheres; on contact it
 * adds the attack's notify pairs to the victim's parameters and records where the blow came from.
 * A hit resets the pending attack to 0, so it lands once.
 */
#include "battle/rules/ab_combat.h"

#include <cmath>
#include <utility>

namespace ab {

namespace {

constexpr float TWO_PI = 6.2831855f;

// From the victim toward the attacker: atan2(-dx, -dz), 0 facing +z,
// positive toward +x, brought into 0..2 pi.
int32_t directionToward(const Vec3i& offset)
{
    float angle = std::atan2(-fixedToFloat(offset.x), -fixedToFloat(offset.z));
    while (angle < 0.0f)
        angle += TWO_PI;
    // The angle is scaled by 1024 per radian. With the attacker straight along +x from the victim,
    // offset.x is negative, atan2(+, 0) is pi/2, and the result is round(1.5708 × 1024) = 1608.
    return roundHalfAway(angle * 1024.0f);
}

} // namespace

int32_t CombatState::addAttack(HitLists lists)
{
    attacks.push_back(std::move(lists));
    // The handle is the new size, so the first attack gets 1 and 0 stays free.
    return static_cast<int32_t>(attacks.size());
}

const HitLists* CombatState::findAttack(int32_t handle) const
{
    if (handle < 1 || static_cast<size_t>(handle) > attacks.size())
        return nullptr;
    return &attacks[static_cast<size_t>(handle) - 1];
}

void CombatState::clearAttacks()
{
    attacks.clear();
    pendingAttack = 0;
}

void CombatState::applyDamage(const PairList& notify, const Vec3i& offset, int32_t ownAngle)
{
    damaged = true;
    notify.forEach([this](const Pair& pair) {
        if (!parameters.contains(pair.first))
            return;
        ParameterRecord& record = parameters[static_cast<size_t>(pair.first)];
        // Unknown indices and blocked records are skipped, and the sum is widened to 64 bits
        // before it is stored.
        if (!parameters.isBlocked(record))
            record.store(int64_t{record.value} + pair.second);
    });
    damageDirection = offset.x == 0 && offset.z == 0 ? ownAngle : directionToward(offset);
}

void testAttack(CombatState& attacker, const Vec3i& attackerPosition, CombatState& victim,
                const Vec3i& victimPosition, int32_t victimAngle)
{
    if (victim.bodySpheres.radius == 0)
        return;
    const HitLists* attack = attacker.findAttack(attacker.pendingAttack);
    if (!attack || !victim.bodySpheres.intersects(attacker.attackSpheres))
        return;
    const Vec3i offset = {
        saturateToInt32(int64_t{victimPosition.x} - attackerPosition.x),
        saturateToInt32(int64_t{victimPosition.y} - attackerPosition.y),
        saturateToInt32(int64_t{victimPosition.z} - attackerPosition.z),
    };
    victim.applyDamage(attack->notify, offset, victimAngle);
    attacker.pendingAttack = 0;
}

} // namespace ab
