// Definitions of types and motions, their pools and the fire requests.

#include "battle/bullet/ab_bullet_manager.h"

#include "battle/actor/ab_player.h"
#include "battle/bullet/ab_bullet.h"
#include "battle/core/ab_battle.h"
#include "battle/stage/ab_stage.h"

#include "game/script/script_handle.h"
#include "game/script/script_report.h"

#include <algorithm>

namespace ab {

namespace {

int32_t atLeastZero(int32_t value)
{
    return value < 0 ? 0 : value;
}

} // namespace

BulletManager::BulletManager(Battle& battle) : battle_(battle) {}

BulletManager::~BulletManager()
{
    release();
}

// Bullets draw from the generator the battle hands out, so each bullet draw shifts the battle's
// later draws.
KOVRA_RAND* BulletManager::random() const
{
    return battle_.random();
}

const Box& BulletManager::bulletBox() const
{
    return battle_.stage().bulletBox;
}

// Keeps the list sorted by rising level. It finds the first node not below level, returns it on a
// match, or inserts a new empty node there. Example: levels 1 and 4 with level 3 get a node
// inserted between them. Pointers into a std::list stay valid across later inserts.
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
    // Failures return 0. A negative count is clamped to 0 below, which gives a type with an empty
    // pool.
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
    Player* owner = battle_.player(static_cast<size_t>(define.ownerIndex));
    // Pooled bullets start at the owner's position and rotation, or at the origin with no turn
    // when the player is missing.
    const LQuat start = owner ? owner->rotation : IDENTITY_ROTATION;
    const Vec3i at = owner ? owner->position : Vec3i{};
    for (int32_t i = 0; i < count; ++i) {
        auto bullet = std::make_unique<Bullet>(*this, *type);
        bullet->init(battle_, start, at, define.ownerDirectory, OBJECT_BULLET);
        if (!define.geometryName.empty()) {
            // Only the first bullet loads the named geometry; the rest copy the first bullet's.
            if (i == 0)
                bullet->loadGeometry(define.geometryName.c_str());
            else
                bullet->copyGeometry(*type->bullets.front()->geometries.front());
            bullet->findStateAnimations();
        }
        type->bullets.push_back(std::move(bullet));
    }
    for (const std::unique_ptr<Bullet>& bullet : type->bullets) {
        // Each bullet keeps its own iterator into the pool, so it can be taken out and put back
        // without a search.
        bullet->link = type->pool.insert(type->pool.end(), bullet.get());
    }
    PlayerLists& lists = levels_[static_cast<size_t>(type->ownerIndex)];
    // Every type gets a victim level node; an erosion node is made only when both erosion level
    // and cost are positive.
    type->victimNode = levelNode(lists.victimLevels, type->victimLevel);
    if (type->erosionLevel > 0 && type->erosionCost > 0)
        type->erosionNode = levelNode(lists.erosionLevels, type->erosionLevel);
    types_.push_back(std::move(type));
    // The handle encodes kind, owner and slot; findType and findMotion check all three on the way
    // back.
    return static_cast<int32_t>(ScriptDefinitionHandle::make(ScriptHandleKind::bulletType,
                                                             static_cast<uint32_t>(define.ownerIndex), types_.size() - 1));
}

int32_t BulletManager::defineMotion(int32_t callerIndex, const BulletMotionDefine& define)
{
    BulletType* type = findType(callerIndex, define.type);
    if (!type)
        return 0;
    // Every bind must name a motion the caller has already defined, so a motion can bind only
    // earlier motions and never itself.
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
    return static_cast<int32_t>(ScriptDefinitionHandle::make(ScriptHandleKind::bulletMotion,
                                                             static_cast<uint32_t>(callerIndex), motions_.size() - 1));
}

// A handle carries its definition's owner, so a handle of the other player
// is refused with the others that name nothing.
BulletType* BulletManager::findType(int32_t callerIndex, int32_t handle) const
{
    const int64_t slot = ScriptDefinitionHandle::find(handle, ScriptHandleKind::bulletType,
                                                      static_cast<uint32_t>(callerIndex), types_.size());
    return slot < 0 ? nullptr : types_[static_cast<size_t>(slot)].get();
}

BulletMotion* BulletManager::findMotion(int32_t callerIndex, int32_t handle) const
{
    const int64_t slot = ScriptDefinitionHandle::find(handle, ScriptHandleKind::bulletMotion,
                                                      static_cast<uint32_t>(callerIndex), motions_.size());
    return slot < 0 ? nullptr : motions_[static_cast<size_t>(slot)].get();
}

bool BulletManager::canFire(const BulletMotion& motion)
{
    const BulletType& type = *motion.type;
    // True while the free pool holds more bullets than queued requests have already reserved.
    return type.pool.size() > static_cast<size_t>(type.reserved);
}

bool BulletManager::request(const FireRequest& wanted)
{
    if (!canFire(*wanted.motion))
        return false;
    // Reserving at queue time keeps two requests in one frame from both taking the last free
    // bullet. The reserved mark tells dropRequest which counter to undo.
    wanted.motion->type->reserved += 1;
    FireRequest queued = wanted;
    queued.reserved = true;
    requests_.push_back(queued);
    return true;
}

void BulletManager::requestChild(const FireRequest& wanted)
{
    BulletType& type = *wanted.motion->type;
    // Children are limited by pool size, not by free bullets: once pending children equal the
    // type's bullet count, further children are dropped.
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

void BulletManager::removePlayerBullets(int32_t playerIndex)
{
    if (playerIndex < 0 || static_cast<size_t>(playerIndex) >= PLAYER_COUNT)
        return;
    std::list<Bullet*>& flying = inFlight_[static_cast<size_t>(playerIndex)];
    // The loop relies on endBullet taking the bullet off this list.
    while (!flying.empty())
        endBullet(*flying.front());
    // Queued requests of this player are dropped with their counters undone, so later reservations
    // are not blocked.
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
    // Marks the other player's report as not computed.
    reports_[1 - static_cast<size_t>(playerIndex)].computed = false;
}

void BulletManager::clear()
{
    for (size_t p = 0; p < PLAYER_COUNT; ++p)
        removePlayerBullets(static_cast<int32_t>(p));
}

void BulletManager::release()
{
    // Releases every pooled bullet; the type and motion definitions stay.
    for (std::unique_ptr<BulletType>& type : types_)
        for (std::unique_ptr<Bullet>& bullet : type->bullets)
            bullet->release();
}

void BulletManager::spawnScoretips(int32_t playerIndex, const PairList& erase, const Vec3i& position) const
{
    // Nothing spawns when no scoretip hook is set.
    if (spawnScoretips_)
        spawnScoretips_(playerIndex, erase, position);
}

} // namespace ab
