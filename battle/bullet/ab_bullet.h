#pragma once

#include "battle/actor/ab_object.h"
#include "battle/bullet/ab_bullet_types.h"
#include "battle/units/ab_sphere_set.h"

#include <array>
#include <cstdint>
#include <list>

namespace ab {

class BulletManager;

enum BulletState : int32_t {
    BULLET_NORMAL = 0,
    BULLET_FADEOUT = 1,
    BULLET_HIT = 2,
    BULLET_ERASE = 3,
};

// End flags, turned into a state at the bullet's next step.
inline constexpr uint32_t BULLET_END_HIT = 0x1;
inline constexpr uint32_t BULLET_END_OUTSIDE = 0x2;
inline constexpr uint32_t BULLET_END_CANCELLED = 0x4;

// Homing flags.
inline constexpr uint32_t HOMING_ACTIVE = 0x1;
inline constexpr uint32_t HOMING_CONTINUE = 0x2;
inline constexpr uint32_t HOMING_REFERENCE_TAKEN = 0x4;
inline constexpr uint32_t HOMING_XZ = 0x8;
inline constexpr uint32_t HOMING_ROTX = 0x10;

// The relation of a bullet placed in world axes (not following a player).
inline constexpr int32_t BULLET_WORLD = 2;

// One bullet of a type's pool: while in flight it runs its motion's
// commands frame by frame, homes, fires children and is tested against the
// bullet box, the other player and the other player's bullets.
class Bullet : public Object {
public:
    Bullet(BulletManager& manager, BulletType& type);
    ~Bullet() override;

    // Starts the bullet for a request of its owner: where it starts, which
    // way it faces, what it homes on, and state 0.
    void place(const FireRequest& request);
    // Into state s with its motion values reset; false when the state has
    // no animation (the state is still entered).
    bool setState(int32_t s);
    // One frame; false when the bullet is to end.
    bool step();
    // The commands due by this frame, the frame's rotation and homing.
    void runCommands();
    // The turn toward the target this frame, or false for none; `direction`
    // gets the direction to the target when there is one.
    bool steerToTarget(LQuat& turn, LVec3& direction, bool& hasDirection) const;
    // The generator's emissions of this frame; false when the bullet ends
    // (a collision generator with "exit" fired).
    bool runGenerators();
    // Cancelled for player `playerIndex`: the scoretips of the erase list
    // spawn at the bullet for that player. Only in state 0.
    void cancel(int32_t playerIndex, const PairList& erase);

    // The four state animations looked up on the bullet's model.
    void findStateAnimations();
    // The attack spheres at the bullet's position.
    void rebuildSpheres();

    BulletManager& manager;
    BulletType& type;
    BulletMotion* bulletMotion = nullptr;

    bool inFlight = false;
    std::list<Bullet*>::iterator link;
    bool inLevelLists = false;
    std::list<Bullet*>::iterator victimLink;
    std::list<Bullet*>::iterator erosionLink;
    int32_t erosionBudget = 0;
    std::array<AnimationEntry*, 4> stateAnimations{};

    // The owner's index for a bullet that follows its rotation track, else
    // BULLET_WORLD.
    int32_t relation = BULLET_WORLD;
    int32_t target = 2;
    LVec3 targetOffset{};
    float lockonBias = 1.0f;
    Vec3i relativePosition{};
    int32_t speed = 0;
    int32_t speedLimit = 0;
    int32_t speedChange = 0;
    // The speed the last step moved with, in units per frame.
    int32_t forwardSpeed = 0;
    Vec3i lastMove{};
    LQuat orientation{0.0f, 0.0f, 0.0f, 1.0f};
    bool hitTestable = false;
    uint32_t endFlags = 0;
    int32_t state = BULLET_NORMAL;
    int32_t stateFrame = 0;
    SphereSet spheres;

    size_t cursor = 0;
    uint32_t homing = 0;
    float rate = 0.0f;
    float rateLimit = 0.0f;
    float rateChange = 0.0f;
    LVec3 referenceDirection{};
    LQuat spin{0.0f, 0.0f, 0.0f, 1.0f};

    struct Generator {
        CommandKind kind = CommandKind::none;
        int32_t remaining = 0;
        int32_t interval = 0;
        int32_t countdown = 0;
        int32_t pattern = 0;
        GeneratorAxis axis = GeneratorAxis::x;
        bool exitOnCollision = false;
        const std::vector<BulletMotionBind>* binds = nullptr;
        size_t nextBind = 0;
    } generator;

private:
    // The world position and rotation of a track bullet from its owner.
    void followTrack(Vec3i& worldPosition, LQuat& worldRotation) const;
    void startGenerator(const MotionCommand& command);
    LQuat drawRotation(const RotationRange& range) const;
    // Queues the child of one bind, turned first by `spread`.
    void fireChild(const BulletMotionBind& bind, const LQuat& spread);
    bool anyChildCanStart() const;
    bool collisionLimited() const;
};

} // namespace ab
