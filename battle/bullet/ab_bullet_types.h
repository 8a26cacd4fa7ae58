#pragma once

#include "battle/bullet/ab_bullet_reader.h"
#include "battle/rules/ab_pair_list.h"
#include "battle/units/ab_units.h"

#include "render/math/l3dmath.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

namespace ab {

class Bullet;

// Motion flags.
// The bullet never enters the level lists: it hits no player, cancels
// nothing and is never cancelled.
inline constexpr int32_t BULLET_MOTION_NO_HITS = 0x1;
// The bullet is never removed for leaving the bullet box.
inline constexpr int32_t BULLET_MOTION_NO_BOX = 0x2;

// The largest pool a bullet type may ask for.
inline constexpr int32_t BULLET_POOL_LIMIT = 4096;

// An erosion budget that is never used up.
inline constexpr int32_t UNLIMITED_EROSION = 0x7fffffff;

// The bullets of one player whose type has one victim or erosion level.
struct LevelNode {
    int32_t level = 0;
    std::list<Bullet*> bullets;
};

struct BulletType {
    int32_t ownerIndex = 0;
    HitLists lists;
    int32_t victimLevel = 0;
    int32_t victimCost = 0;
    LevelNode* victimNode = nullptr;
    int32_t erosionLevel = 0;
    int32_t erosionCost = 0;
    // Only with an erosion level and cost above 0.
    LevelNode* erosionNode = nullptr;
    std::vector<std::unique_ptr<Bullet>> bullets;
    // The bullets not in flight, the next one to fly first.
    std::list<Bullet*> pool;
    // Requests of bulletAdd waiting for a bullet of this type.
    int32_t reserved = 0;
    // Generator children waiting, never more than the type's bullets.
    int32_t pendingChildren = 0;
};

struct BulletMotion {
    BulletType* type = nullptr;
    int32_t flags = 0;
    int32_t timeout = 0;
    // Absent lists leave the type's in force.
    HitLists lists;
    std::vector<MotionCommand> commands;

    const PairList& notifyList() const { return lists.notify.entries.empty() ? type->lists.notify : lists.notify; }
    const PairList& eraseList() const { return lists.erase.entries.empty() ? type->lists.erase : lists.erase; }
};

// Fire-request flags: the position and rotation are taken relative to the
// owner at firing time, or the bullet follows the owner's rotation track.
inline constexpr int32_t FIRE_RELATIVE = 0x1;
inline constexpr int32_t FIRE_TRACK = 0x2;

struct FireRequest {
    BulletMotion* motion = nullptr;
    int32_t flags = 0;
    Vec3i position{};
    LQuat rotation{0.0f, 0.0f, 0.0f, 1.0f};
    // A player index, or 2 for none.
    int32_t target = 2;
    Vec3i targetOffset{};
    float lockonBias = 1.0f;
    // Whether the request holds one of its type's reservations.
    bool reserved = false;
};

} // namespace ab
