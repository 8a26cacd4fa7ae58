#include "battle/bullet/ab_bullet_manager.h"

#include "battle/actor/ab_player.h"
#include "battle/bullet/ab_bullet.h"
#include "battle/bullet/ab_bullet_math.h"
#include "battle/engine/ab_engine.h"

#include "game/script/script_report.h"

#include "render/renderer/l3d_renderer.h"

#include <algorithm>
#include <cmath>

namespace ab {

namespace {

// Handles: the slot index + 1 in the low 24 bits and the kind above them,
// so that a type handle given where a motion is wanted is refused.
constexpr int32_t HANDLE_INDEX_MASK = 0x00ffffff;
constexpr int32_t TYPE_HANDLE_KIND = 0x01000000;
constexpr int32_t MOTION_HANDLE_KIND = 0x02000000;

int32_t makeHandle(int32_t kind, size_t index)
{
    return kind | static_cast<int32_t>(index + 1);
}

// The slot a handle of the kind names, or -1.
int64_t slotOf(int32_t handle, int32_t kind, size_t count)
{
    if ((handle & ~HANDLE_INDEX_MASK) != kind)
        return -1;
    const int64_t slot = int64_t{handle & HANDLE_INDEX_MASK} - 1;
    return slot >= 0 && static_cast<size_t>(slot) < count ? slot : -1;
}

int32_t atLeastZero(int32_t value)
{
    return value < 0 ? 0 : value;
}

LVec3 forwardOf(const LQuat& rotation)
{
    return rotate({0.0f, 0.0f, 1.0f}, rotation);
}

} // namespace

BulletManager::BulletManager(Engine& engine) : engine_(engine) {}

BulletManager::~BulletManager()
{
    release();
}

KOVRA_RAND* BulletManager::random() const
{
    return engine_.random();
}

const Box& BulletManager::bulletBox() const
{
    return engine_.stage().bulletBox;
}

LevelNode* BulletManager::levelNode(std::list<LevelNode>& levels, int32_t level)
{
    auto at = levels.begin();
    while (at != levels.end() && at->level < level)
        ++at;
    if (at != levels.end() && at->level == level)
        return &*at;
    return &*levels.insert(at, LevelNode{level, {}});
}

int32_t BulletManager::defineType(const BulletTypeDefine& define)
{
    if (define.count > BULLET_POOL_LIMIT) {
        scriptReportError(u"[%ls] Script Error: bullet count out of range(%d)", define.count);
        return 0;
    }
    if (define.ownerIndex < 0 || static_cast<size_t>(define.ownerIndex) >= PLAYER_COUNT) {
        scriptReportIndexOutOfRange(define.ownerIndex);
        return 0;
    }
    auto type = std::make_unique<BulletType>();
    type->ownerIndex = define.ownerIndex;
    type->lists = define.lists;
    type->victimLevel = atLeastZero(define.victimLevel);
    type->victimCost = define.victimCost;
    type->erosionLevel = atLeastZero(define.erosionLevel);
    type->erosionCost = define.erosionCost;
    const int32_t count = atLeastZero(define.count);
    type->bullets.reserve(static_cast<size_t>(count));
    Player* owner = engine_.player(static_cast<size_t>(define.ownerIndex));
    const LQuat start = owner ? owner->rotation : IDENTITY_ROTATION;
    const Vec3i at = owner ? owner->position : Vec3i{};
    for (int32_t i = 0; i < count; ++i) {
        auto bullet = std::make_unique<Bullet>(*this, *type);
        bullet->init(engine_, start, at, define.ownerDirectory, OBJECT_BULLET);
        if (!define.geometryName.empty()) {
            if (i == 0)
                bullet->loadGeometry(define.geometryName.c_str());
            else
                bullet->copyGeometry(*type->bullets.front()->geometries.front());
            bullet->findStateAnimations();
        }
        type->bullets.push_back(std::move(bullet));
    }
    for (const std::unique_ptr<Bullet>& bullet : type->bullets) {
        bullet->link = type->pool.insert(type->pool.end(), bullet.get());
    }
    PlayerLists& lists = levels_[static_cast<size_t>(type->ownerIndex)];
    type->victimNode = levelNode(lists.victimLevels, type->victimLevel);
    if (type->erosionLevel > 0 && type->erosionCost > 0)
        type->erosionNode = levelNode(lists.erosionLevels, type->erosionLevel);
    types_.push_back(std::move(type));
    return makeHandle(TYPE_HANDLE_KIND, types_.size() - 1);
}

int32_t BulletManager::defineMotion(int32_t callerIndex, const BulletMotionDefine& define)
{
    BulletType* type = findType(callerIndex, define.type);
    if (!type)
        return 0;
    for (const BulletMotionEvent& event : define.events)
        for (const BulletMotionBind& bind : event.binds)
            if (!findMotion(callerIndex, bind.id))
                return 0;
    auto motion = std::make_unique<BulletMotion>();
    motion->type = type;
    motion->flags = define.flags;
    motion->timeout = define.timeout;
    motion->lists = define.lists;
    motion->commands = readMotionCommands(define.events);
    motions_.push_back(std::move(motion));
    return makeHandle(MOTION_HANDLE_KIND, motions_.size() - 1);
}

BulletType* BulletManager::findType(int32_t callerIndex, int32_t handle) const
{
    const int64_t slot = slotOf(handle, TYPE_HANDLE_KIND, types_.size());
    if (slot < 0 || types_[static_cast<size_t>(slot)]->ownerIndex != callerIndex) {
        scriptReportIndexOutOfRange(handle);
        return nullptr;
    }
    return types_[static_cast<size_t>(slot)].get();
}

BulletMotion* BulletManager::findMotion(int32_t callerIndex, int32_t handle) const
{
    const int64_t slot = slotOf(handle, MOTION_HANDLE_KIND, motions_.size());
    if (slot < 0 || motions_[static_cast<size_t>(slot)]->type->ownerIndex != callerIndex) {
        scriptReportIndexOutOfRange(handle);
        return nullptr;
    }
    return motions_[static_cast<size_t>(slot)].get();
}

bool BulletManager::canFire(const BulletMotion& motion)
{
    const BulletType& type = *motion.type;
    return type.pool.size() > static_cast<size_t>(type.reserved);
}

bool BulletManager::request(const FireRequest& wanted)
{
    if (!canFire(*wanted.motion))
        return false;
    wanted.motion->type->reserved += 1;
    FireRequest queued = wanted;
    queued.reserved = true;
    requests_.push_back(queued);
    return true;
}

void BulletManager::requestChild(const FireRequest& wanted)
{
    BulletType& type = *wanted.motion->type;
    if (type.pendingChildren >= static_cast<int32_t>(type.bullets.size()))
        return;
    type.pendingChildren += 1;
    FireRequest queued = wanted;
    queued.reserved = false;
    requests_.push_back(queued);
}

void BulletManager::dropRequest(const FireRequest& request)
{
    BulletType& type = *request.motion->type;
    if (request.reserved)
        type.reserved -= 1;
    else
        type.pendingChildren -= 1;
}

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
    requests_.clear();
}

void BulletManager::stepPlayer(size_t playerIndex)
{
    std::list<Bullet*>& flying = inFlight_[playerIndex];
    for (auto at = flying.begin(); at != flying.end();) {
        Bullet& bullet = **at;
        ++at;
        if (!bullet.step())
            endBullet(bullet);
    }
}

void BulletManager::start(const FireRequest& request)
{
    BulletMotion& motion = *request.motion;
    BulletType& type = *motion.type;
    const bool available =
        request.reserved ? !type.pool.empty() : type.pool.size() > static_cast<size_t>(type.reserved);
    if (!available)
        return;
    Bullet& bullet = *type.pool.front();
    type.pool.erase(bullet.link);
    std::list<Bullet*>& flying = inFlight_[static_cast<size_t>(type.ownerIndex)];
    bullet.link = flying.insert(flying.end(), &bullet);
    bullet.inFlight = true;
    bullet.bulletMotion = &motion;
    if (!(motion.flags & BULLET_MOTION_NO_HITS)) {
        bullet.inLevelLists = true;
        bullet.victimLink = type.victimNode->bullets.insert(type.victimNode->bullets.end(), &bullet);
        if (type.erosionNode) {
            bullet.erosionLink = type.erosionNode->bullets.insert(type.erosionNode->bullets.end(), &bullet);
            bullet.erosionBudget = type.erosionCost;
        }
    }
    bullet.place(request);
    if (!bullet.step())
        endBullet(bullet);
}

void BulletManager::leaveLevelLists(Bullet& bullet)
{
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
    if (!bullet.inFlight)
        return;
    leaveLevelLists(bullet);
    bullet.stopAnimationEffects();
    inFlight_[static_cast<size_t>(bullet.type.ownerIndex)].erase(bullet.link);
    bullet.inFlight = false;
    bullet.hitTestable = false;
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
            const int64_t r = set.radius;
            const int64_t centre[3] = {set.centre.x, set.centre.y, set.centre.z};
            const int32_t low[3] = {box.min.x, box.min.y, box.min.z};
            const int32_t high[3] = {box.max.x, box.max.y, box.max.z};
            for (int axis = 0; axis < 3; ++axis) {
                if (centre[axis] + r < low[axis] || centre[axis] - r > high[axis]) {
                    bullet->endFlags |= BULLET_END_OUTSIDE;
                    break;
                }
            }
        }
    }
}

void BulletManager::testHits(size_t victimIndex)
{
    Player* victim = engine_.player(victimIndex);
    if (!victim || victim->combat.bodySpheres.radius == 0)
        return;
    for (Bullet* bullet : inFlight_[1 - victimIndex]) {
        if (!bullet->hitTestable || (bullet->bulletMotion->flags & BULLET_MOTION_NO_HITS) || bullet->spheres.radius == 0
            || !bullet->spheres.intersects(victim->combat.bodySpheres))
            continue;
        if (bullet->state == BULLET_NORMAL)
            bullet->endFlags |= BULLET_END_HIT;
        victim->combat.applyDamage(bullet->bulletMotion->notifyList(), bullet->lastMove, victim->rotationAngle);
    }
}

void BulletManager::cancelEachOther()
{
    for (size_t i = 0; i < PLAYER_COUNT; ++i) {
        if (!engine_.player(i))
            continue;
        const size_t j = 1 - i;
        for (LevelNode& erosion : levels_[i].erosionLevels) {
            for (LevelNode& victims : levels_[j].victimLevels) {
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
    victim.cancel(static_cast<int32_t>(eroderIndex), victim.bulletMotion->eraseList());
    if (eroder.erosionBudget == UNLIMITED_EROSION)
        return;
    if (victim.type.victimCost < eroder.erosionBudget) {
        eroder.erosionBudget = saturateToInt32(int64_t{eroder.erosionBudget} - victim.type.victimCost);
        return;
    }
    eroder.erosionBudget = 0;
    eroder.cancel(static_cast<int32_t>(victimIndex), eroder.bulletMotion->eraseList());
}

void BulletManager::removePlayerBullets(int32_t playerIndex)
{
    if (playerIndex < 0 || static_cast<size_t>(playerIndex) >= PLAYER_COUNT)
        return;
    std::list<Bullet*>& flying = inFlight_[static_cast<size_t>(playerIndex)];
    while (!flying.empty())
        endBullet(*flying.front());
    std::erase_if(requests_, [&](const FireRequest& request) {
        if (request.motion->type->ownerIndex != playerIndex)
            return false;
        dropRequest(request);
        return true;
    });
    for (LevelNode& node : levels_[static_cast<size_t>(playerIndex)].victimLevels)
        node.bullets.clear();
    for (LevelNode& node : levels_[static_cast<size_t>(playerIndex)].erosionLevels)
        node.bullets.clear();
    reports_[1 - static_cast<size_t>(playerIndex)].computed = false;
}

void BulletManager::clear()
{
    for (size_t p = 0; p < PLAYER_COUNT; ++p)
        removePlayerBullets(static_cast<int32_t>(p));
}

void BulletManager::release()
{
    for (std::unique_ptr<BulletType>& type : types_)
        for (std::unique_ptr<Bullet>& bullet : type->bullets)
            bullet->release();
}

void BulletManager::spawnScoretips(int32_t playerIndex, const PairList& erase, const Vec3i& position) const
{
    if (spawnScoretips_)
        spawnScoretips_(playerIndex, erase, position);
}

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
    report.computed = true;
    report.count = 0;
    const Player* player = engine_.player(playerIndex);
    if (!player)
        return;
    const LVec3 from = toFloat(player->damageTarget);
    for (const Bullet* bullet : inFlight_[1 - playerIndex]) {
        if (!bullet->hitTestable || bullet->spheres.radius == 0
            || (bullet->bulletMotion->flags & BULLET_MOTION_NO_HITS))
            continue;
        const LVec3 at = toFloat(bullet->position);
        const LVec3 offset{at.x - from.x, at.y - from.y, at.z - from.z};
        const float squared = dot(offset, offset);
        // Insertion into the sorted entries; a later bullet at the same
        // distance stays behind the earlier one.
        size_t slot = report.count;
        while (slot > 0 && report.entries[slot - 1].distanceSquared > squared)
            --slot;
        if (slot >= BulletReport::CAPACITY)
            continue;
        const size_t last = std::min(report.count, BulletReport::CAPACITY - 1);
        for (size_t k = last; k > slot; --k)
            report.entries[k] = report.entries[k - 1];
        report.entries[slot] = {squared, std::sqrt(squared), at, forwardOf(bullet->rotation),
                                fixedToFloat(bullet->forwardSpeed)};
        report.count = std::min(report.count + 1, BulletReport::CAPACITY);
    }
}

void BulletManager::draw(L3DRenderer& renderer, const LVec3& lightDirection, const Color& light,
                         const Color& ambient) const
{
    const float lightColor[4] = {light.r, light.g, light.b, light.a};
    const float ambientColor[4] = {ambient.r, ambient.g, ambient.b, ambient.a};
    for (const std::list<Bullet*>& flying : inFlight_) {
        for (const Bullet* bullet : flying) {
            L3DObjectInstance* instance = bullet->currentInstance();
            if (!instance || bullet->isHidden())
                continue;
            renderer.SetLightDirection(lightDirection);
            renderer.DrawObjectInstance(lightColor, ambientColor, *instance);
        }
    }
}

} // namespace ab
