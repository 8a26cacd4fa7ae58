#pragma once

#include "battle/bullet/ab_bullet_defines.h"
#include "battle/bullet/ab_bullet_patterns.h"
#include "battle/bullet/ab_bullet_types.h"
#include "battle/units/ab_shapes.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <vector>

class L3DRenderer;
struct KOVRA_RAND;

namespace ab {

class Bullet;
class Battle;
struct Color;

// One entry of the nearest-bullet report: squared distance and distance
// from the player's damage target point, the bullet's position, its forward
// direction and its forward speed, in world units.
struct BulletReportEntry {
    float distanceSquared;
    float distance;
    LVec3 position;
    LVec3 forward;
    float speed;
};

struct BulletReport {
    static constexpr size_t CAPACITY = 4;
    bool computed = false;
    size_t count = 0;
    std::array<BulletReportEntry, CAPACITY> entries{};
};

// How a cancelled bullet's erase list reaches the scoretips: for each (kind,
// count) pair, count scoretips of the kind for player `playerIndex` at
// `position` (units). The list goes whole, so that the scoretips bound a
// count by the room their pools have.
using ScoretipSpawner = std::function<void(int32_t playerIndex, const PairList& erase, const Vec3i& position)>;

// The bullets of a battle: the types and motions the player scripts define
// (scripts hold them by handles), the pools, the fire requests and the
// bullets in flight of both players, and the battle step's bullet phase.
class BulletManager {
public:
    static constexpr size_t PLAYER_COUNT = 2;

    explicit BulletManager(Battle& battle);
    ~BulletManager();
    BulletManager(const BulletManager&) = delete;
    BulletManager& operator=(const BulletManager&) = delete;

    // A new type with its pool of bullets; its handle. A pool above
    // BULLET_POOL_LIMIT is a level-0 report (handle 0).
    int32_t defineType(const BulletTypeDefine& define);
    // A new motion of the caller's type with its commands; its handle. A
    // type handle that is not the caller's, or a bind naming no motion of
    // the caller, is a level-0 report (handle 0).
    int32_t defineMotion(int32_t callerIndex, const BulletMotionDefine& define);

    // The type or motion a handle of the caller names; otherwise a level-0
    // report and null.
    BulletType* findType(int32_t callerIndex, int32_t handle) const;
    BulletMotion* findMotion(int32_t callerIndex, int32_t handle) const;

    // Whether the motion's type has a bullet beyond those reserved.
    static bool canFire(const BulletMotion& motion);
    // Reserves a bullet and queues the request; false when none is spare.
    bool request(const FireRequest& request);
    // A generator child: queued without a reservation, while fewer children
    // of its type wait than the type has bullets.
    void requestChild(const FireRequest& request);

    // The bullet phase of the battle step: motion (with ended bullets back
    // in their pools and the queued requests started), the bullet box, hits
    // on player 0 then player 1, mutual cancellation.
    void runPhase();
    // Parts of the phase, in its order.
    void step();
    void testBox();
    void testHits(size_t victimIndex);
    void cancelEachOther();

    // Ends the player's bullets in flight and drops its requests.
    void removePlayerBullets(int32_t playerIndex);
    // Ends every bullet and drops every request.
    void clear();
    // Every bullet lets go of its model (before the battle goes).
    void release();

    // The nearest bullets of the other player, computed once a frame.
    const BulletReport& report(size_t playerIndex);

    // Draws every bullet in flight that has a model and is not hidden.
    void draw(L3DRenderer& renderer, const LVec3& lightDirection, const Color& light, const Color& ambient) const;

    void setScoretipSpawner(ScoretipSpawner spawner) { spawnScoretips_ = std::move(spawner); }
    void spawnScoretips(int32_t playerIndex, const PairList& erase, const Vec3i& position) const;

    Battle& battle() const { return battle_; }
    KOVRA_RAND* random() const;
    const SpreadPatterns& patterns() const { return patterns_; }
    // The stage's bullet box.
    const Box& bulletBox() const;
    const std::list<Bullet*>& inFlight(size_t playerIndex) const { return inFlight_[playerIndex]; }
    size_t pendingRequests() const { return requests_.size(); }

    // Ends one bullet: out of the level lists, its model's effects stopped,
    // back at the end of its type's pool.
    void endBullet(Bullet& bullet);
    void leaveLevelLists(Bullet& bullet);

private:
    struct PlayerLists {
        std::list<LevelNode> victimLevels;
        std::list<LevelNode> erosionLevels;
    };

    static LevelNode* levelNode(std::list<LevelNode>& levels, int32_t level);
    void start(const FireRequest& request);
    void dropRequest(const FireRequest& request);
    void stepPlayer(size_t playerIndex);
    void cancelPair(Bullet& eroder, Bullet& victim, size_t eroderIndex, size_t victimIndex);
    void computeReport(size_t playerIndex);

    Battle& battle_;
    std::vector<std::unique_ptr<BulletType>> types_;
    std::vector<std::unique_ptr<BulletMotion>> motions_;
    std::deque<FireRequest> requests_;
    std::array<std::list<Bullet*>, PLAYER_COUNT> inFlight_;
    std::array<PlayerLists, PLAYER_COUNT> levels_;
    std::array<BulletReport, PLAYER_COUNT> reports_;
    SpreadPatterns patterns_;
    ScoretipSpawner spawnScoretips_;
};

} // namespace ab
