#pragma once

#include "battle/rules/ab_pair_list.h"
#include "battle/units/ab_units.h"

#include "render/math/l3dmath.h"
#include "squirrel/squirrel.h"

#include <cstdint>
#include <string>
#include <vector>

// The records the bullet natives build from their definition tables and
// hand to the bullet manager, which keeps copies of what it needs.
namespace ab {

struct BulletTypeDefine {
    int32_t ownerIndex = 0;
    const SQChar* ownerDirectory = nullptr;
    std::u16string geometryName;
    HitLists lists;
    int32_t victimLevel = 0;
    int32_t victimCost = 0;
    int32_t erosionLevel = 0;
    int32_t erosionCost = 0;
    int32_t count = 0;
};

// One child a generator fires: the motion (a motion handle), where it starts
// relative to its parent, how it is turned, and the offset of its aim.
struct BulletMotionBind {
    int32_t id = 0;
    Vec3i offset{};
    LQuat rotation{0.0f, 0.0f, 0.0f, 1.0f};
    Vec3i offset2{};
};

// One element of "events". Absent strings stay empty.
struct BulletMotionEvent {
    int32_t frame = 0;
    std::u16string move;
    std::u16string lockon;
    std::vector<std::u16string> rots;
    std::vector<std::u16string> drots;
    bool rotYTop = false;
    std::vector<BulletMotionBind> binds;
    std::u16string genRand;
    std::u16string genSet;
    std::u16string genPat;
    std::u16string genColl;
};

struct BulletMotionDefine {
    int32_t type = 0;
    int32_t flags = 0;
    int32_t timeout = 0;
    // Absent lists (no entries at all) leave the type's lists in force.
    HitLists lists;
    std::vector<BulletMotionEvent> events;
};

} // namespace ab
