// The nearest bullets of the other player, as the brain reads them.

#include "battle/bullet/ab_bullet_manager.h"

#include "battle/actor/ab_player.h"
#include "battle/bullet/ab_bullet.h"
#include "battle/bullet/ab_bullet_math.h"
#include "battle/core/ab_battle.h"

#include <algorithm>
#include <cmath>

namespace ab {

namespace {

// The local +z axis turned by the bullet's rotation, reported as the bullet's forward direction.
LVec3 forwardOf(const LQuat& rotation)
{
    return rotate({0.0f, 0.0f, 1.0f}, rotation);
}

} // namespace

// Computes a player's report on the first request and returns the stored one while computed stays
// set.
const BulletReport& BulletManager::report(size_t playerIndex)
{
    BulletReport& report = reports_[playerIndex];
    if (!report.computed)
        computeReport(playerIndex);
    return report;
}

void BulletManager::computeReport(size_t playerIndex)
{
    BulletReport& report = reports_[playerIndex];
    // Set before the early return, so a missing player yields an empty report that is not rebuilt
    // on every call.
    report.computed = true;
    report.count = 0;
    const Player* player = battle_.player(playerIndex);
    if (!player)
        return;
    const LVec3 from = toFloat(player->damageTarget);
    // The other player's bullets; this relies on playerIndex being 0 or 1.
    for (const Bullet* bullet : inFlight_[1 - playerIndex]) {
        // Bullets that cannot hit are left out: those that are not hit-testable, have a zero
        // radius or have a NO_HITS motion.
        if (!bullet->hitTestable || bullet->spheres.radius == 0
            || (bullet->bulletMotion->flags & BULLET_MOTION_NO_HITS))
            continue;
        const LVec3 at = toFloat(bullet->position);
        const LVec3 offset{at.x - from.x, at.y - from.y, at.z - from.z};
        const float squared = dot(offset, offset);
        // Insertion into the sorted entries; a later bullet at the same
        // distance stays behind the earlier one.
        size_t slot = report.count;
        // Walks back past the entries that are farther away; an equal distance stops the walk.
        while (slot > 0 && report.entries[slot - 1].distanceSquared > squared)
            --slot;
        // A slot at capacity means the list is full and every kept bullet is nearer.
        if (slot >= BulletReport::CAPACITY)
            continue;
        // When the list is full, the shift starts at the last slot, so the farthest entry falls
        // off. With a CAPACITY of 4, a full list and slot 1, entries 1 and 2 move to 2 and 3, and
        // the old entry 3 is lost.
        const size_t last = std::min(report.count, BulletReport::CAPACITY - 1);
        for (size_t k = last; k > slot; --k)
            report.entries[k] = report.entries[k - 1];
        // The squared distance orders the entries; the plain distance is computed once for
        // readers.
        report.entries[slot] = {squared, std::sqrt(squared), at, forwardOf(bullet->rotation),
                                fixedToFloat(bullet->forwardSpeed)};
        report.count = std::min(report.count + 1, BulletReport::CAPACITY);
    }
}

} // namespace ab
