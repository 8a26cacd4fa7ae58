// The bullet phase of the battle step: motion, the bullet box, hits on the
// players and the cancellation of bullets by each other.

#include "battle/bullet/ab_bullet_manager.h"

#include "battle/actor/ab_player.h"
#include "battle/bullet/ab_bullet.h"
#include "battle/bullet/ab_bullet_math.h"
#include "battle/core/ab_battle.h"

namespace ab {

void BulletManager::runPhase()
{
    step();
    testBox();
    testHits(0);
    testHits(1);
    cancelEachOther();
}

void BulletManager::step()
{
    // Every player's report is marked stale at the start of the step, before any bullet moves.
    for (BulletReport& report : reports_)
        report.computed = false;
    for (size_t p = 0; p < PLAYER_COUNT; ++p)
        stepPlayer(p);
    // Requests queued while these start (children of their first step) join
    // the queue and start in this phase too.
    for (size_t i = 0; i < requests_.size(); ++i) {
        const FireRequest request = requests_[i];
        dropRequest(request);
        start(request);
    }
    // Every request is gone after the phase; one that found no spare bullet in start is dropped,
    // not retried.
    requests_.clear();
}

void BulletManager::stepPlayer(size_t playerIndex)
{
    std::list<Bullet*>& flying = inFlight_[playerIndex];
    for (auto at = flying.begin(); at != flying.end();) {
        Bullet& bullet = **at;
        // The iterator moves on before step, because endBullet erases this bullet's node from the
        // list and would otherwise invalidate `at`.
        ++at;
        if (!bullet.step())
            endBullet(bullet);
    }
}

void BulletManager::start(const FireRequest& request)
{
    BulletMotion& motion = *request.motion;
    BulletType& type = *motion.type;
    // A reserved request may take any pooled bullet, because its bullet was counted in
    // type.reserved when it was requested. An unreserved child may only take bullets beyond the
    // reserved ones. E.g. pool 3 and reserved 2: either kind starts; pool 2 and reserved 2: only a
    // reserved request starts.
    const bool available =
        request.reserved ? !type.pool.empty() : type.pool.size() > static_cast<size_t>(type.reserved);
    if (!available)
        return;
    Bullet& bullet = *type.pool.front();
    // The one link field is reused: the pool node is erased and link then points into the owner's
    // in-flight list.
    type.pool.erase(bullet.link);
    std::list<Bullet*>& flying = inFlight_[static_cast<size_t>(type.ownerIndex)];
    bullet.link = flying.insert(flying.end(), &bullet);
    bullet.inFlight = true;
    bullet.bulletMotion = &motion;
    // Bullets of a NO_HITS motion join no level list, so cancelEachOther never pairs them.
    if (!(motion.flags & BULLET_MOTION_NO_HITS)) {
        bullet.inLevelLists = true;
        bullet.victimLink = type.victimNode->bullets.insert(type.victimNode->bullets.end(), &bullet);
        if (type.erosionNode) {
            bullet.erosionLink = type.erosionNode->bullets.insert(type.erosionNode->bullets.end(), &bullet);
            // The erosion budget is refilled from the type's cost on every start.
            bullet.erosionBudget = type.erosionCost;
        }
    }
    bullet.place(request);
    // The first step runs at once, so a bullet that ends on it is back in its pool within the same
    // phase.
    if (!bullet.step())
        endBullet(bullet);
}

void BulletManager::leaveLevelLists(Bullet& bullet)
{
    // The flag guard makes repeated calls harmless; the stored iterators would be invalid after a
    // first erase.
    if (!bullet.inLevelLists)
        return;
    bullet.inLevelLists = false;
    BulletType& type = bullet.type;
    type.victimNode->bullets.erase(bullet.victimLink);
    if (type.erosionNode)
        type.erosionNode->bullets.erase(bullet.erosionLink);
}

void BulletManager::endBullet(Bullet& bullet)
{
    // Ending a bullet that is already back in its pool does nothing, so the pool never holds it
    // twice.
    if (!bullet.inFlight)
        return;
    leaveLevelLists(bullet);
    bullet.stopAnimationEffects();
    inFlight_[static_cast<size_t>(bullet.type.ownerIndex)].erase(bullet.link);
    bullet.inFlight = false;
    bullet.hitTestable = false;
    // Appended at the back while start takes from the front, so the pool hands out the bullet that
    // has been idle longest.
    bullet.link = bullet.type.pool.insert(bullet.type.pool.end(), &bullet);
}

void BulletManager::testBox()
{
    const Box& box = bulletBox();
    for (std::list<Bullet*>& flying : inFlight_) {
        for (Bullet* bullet : flying) {
            if (!bullet->hitTestable || bullet->state != BULLET_NORMAL
                || (bullet->bulletMotion->flags & BULLET_MOTION_NO_BOX))
                continue;
            const SphereSet& set = bullet->spheres;
            // The test widens the box by the radius in 64 bits, so a bullet is outside only when
            // its whole bounding sphere is past a face. E.g. centre x 120, radius 10, box max x
            // 100: 110 > 100, so it is outside.
            const int64_t r = set.radius;
            const int64_t centre[3] = {set.centre.x, set.centre.y, set.centre.z};
            const int32_t low[3] = {box.min.x, box.min.y, box.min.z};
            const int32_t high[3] = {box.max.x, box.max.y, box.max.z};
            for (int axis = 0; axis < 3; ++axis) {
                if (centre[axis] + r < low[axis] || centre[axis] - r > high[axis]) {
                    // Only a flag is set here; no bullet is ended in this pass.
                    bullet->endFlags |= BULLET_END_OUTSIDE;
                    break;
                }
            }
        }
    }
}

void BulletManager::testHits(size_t victimIndex)
{
    Player* victim = battle_.player(victimIndex);
    // With no player, or a body radius of 0, no bullet is tested against this victim.
    if (!victim || victim->combat.bodySpheres.radius == 0)
        return;
    // The victim is tested against the other player's bullets.
    for (Bullet* bullet : inFlight_[1 - victimIndex]) {
        if (!bullet->hitTestable || (bullet->bulletMotion->flags & BULLET_MOTION_NO_HITS) || bullet->spheres.radius == 0
            || !bullet->spheres.intersects(victim->combat.bodySpheres))
            continue;
        // Damage applies in any hit-testable state, but only a normal bullet is flagged to end by
        // the hit.
        if (bullet->state == BULLET_NORMAL)
            bullet->endFlags |= BULLET_END_HIT;
        victim->combat.applyDamage(bullet->bulletMotion->notifyList(), bullet->lastMove, victim->rotationAngle);
    }
}

void BulletManager::cancelEachOther()
{
    for (size_t i = 0; i < PLAYER_COUNT; ++i) {
        if (!battle_.player(i))
            continue;
        const size_t j = 1 - i;
        for (LevelNode& erosion : levels_[i].erosionLevels) {
            for (LevelNode& victims : levels_[j].victimLevels) {
                // Only victim levels strictly below the erosion level are paired; the scan stops
                // at the first victim level that is not below it.
                if (victims.level >= erosion.level)
                    break;
                for (Bullet* eroder : erosion.bullets)
                    for (Bullet* victim : victims.bullets)
                        cancelPair(*eroder, *victim, i, j);
            }
        }
    }
}

void BulletManager::cancelPair(Bullet& eroder, Bullet& victim, size_t eroderIndex, size_t victimIndex)
{
    // A bullet cancelled this frame takes part in no further pair: it would
    // spawn its scoretips again, and a spent eroder would erode on.
    const auto usable = [](const Bullet& bullet) {
        return bullet.hitTestable && !(bullet.endFlags & BULLET_END_CANCELLED) && bullet.spheres.radius != 0;
    };
    if (!usable(eroder) || !usable(victim) || !eroder.spheres.intersects(victim.spheres))
        return;
    // The victim is cancelled on any contact; the eroder's budget is charged only from here on.
    victim.cancel(static_cast<int32_t>(eroderIndex), victim.bulletMotion->eraseList());
    if (eroder.erosionBudget == UNLIMITED_EROSION)
        return;
    // E.g. budget 5 and victim cost 2 leave budget 3 and the eroder flies on; budget 2 and cost 2
    // leave budget 0, and the eroder is cancelled too.
    if (victim.type.victimCost < eroder.erosionBudget) {
        eroder.erosionBudget = saturateToInt32(int64_t{eroder.erosionBudget} - victim.type.victimCost);
        return;
    }
    eroder.erosionBudget = 0;
    eroder.cancel(static_cast<int32_t>(victimIndex), eroder.bulletMotion->eraseList());
}

} // namespace ab
