/*
 * Runs one pooled bullet through its life, frame by frame. place sets it up from a fire request.
 * Each step first turns pending end flags or a timeout into a state. While the bullet is normal,
 * step then runs the motion's due commands. It moves the bullet in world axes or along its owner's
 * rotation track, clamping the move to the bullet box while a collision generator runs. Last comes
 * the generator. Commands change speed, rotation, homing and the active generator, and generators
 * queue children through the manager. setState resets all of these motion values, so a new state
 * starts with no speed, homing or generator.
 */
#include "battle/bullet/ab_bullet.h"

#include "battle/actor/ab_player.h"
#include "battle/bullet/ab_bullet_manager.h"
#include "battle/bullet/ab_bullet_math.h"
#include "battle/core/ab_battle.h"

#include "game/engine/engine_random.h"

#include <cmath>

namespace ab {

namespace {

// Angles and axis sums below this count as no turn, so near-zero rotations give identity instead
// of a rotation about an axis that cannot be normalised.
constexpr float NO_TURN = 1e-6f;
// Indexed by BulletState, in the same order as stateAnimations.
constexpr const SQChar* STATE_NAMES[4] = {u"normal", u"fadeout", u"hit", u"erase"};

// The move-result bits that say a clamp limited the axis.
constexpr int32_t LIMITED_X = 0x1;
// The axes' bits lie three apart in the move result: X at bit 0, Y at bit 3, Z at bit 6.
constexpr int32_t LIMITED_Y = 0x1 << 3;
constexpr int32_t LIMITED_Z = 0x1 << 6;

// Toward the limit by the change, never past it.
void approach(int32_t& value, int32_t limit, int32_t change)
{
    // The sum is widened to 64 bits and saturated, so a large change cannot wrap. A change
    // pointing away from the limit, or a value already at or past it, is left alone. Example:
    // value 10, limit 15, change 8 gives min(18, 15) = 15.
    if (change > 0 && value < limit)
        value = std::min(saturateToInt32(int64_t{value} + change), limit);
    else if (change < 0 && value > limit)
        value = std::max(saturateToInt32(int64_t{value} + change), limit);
}

// Same rule for floats. Example: value 0.3, limit 0.5, change -0.1 stays 0.3, since a falling
// change only applies above the limit.
void approach(float& value, float limit, float change)
{
    if (change > 0.0f && value < limit)
        value = std::min(value + change, limit);
    else if (change < 0.0f && value > limit)
        value = std::max(value + change, limit);
}

LVec3 scaled(const LVec3& v, float s)
{
    return {v.x * s, v.y * s, v.z * s};
}

LVec3 minus(const LVec3& a, const LVec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

} // namespace

Bullet::Bullet(BulletManager& owner, BulletType& bulletType) : manager(owner), type(bulletType) {}

Bullet::~Bullet() = default;

// Only the first geometry is searched. Normal keeps whatever the lookup gives. For fadeout, hit
// and erase, a lookup that lands on the default entry counts as missing, so setState on that state
// returns false and step ends the bullet.
void Bullet::findStateAnimations()
{
    // Cleared first, so a bullet with no geometry has no state animations at all.
    stateAnimations = {};
    if (geometries.empty())
        return;
    Geometry& geometry = *geometries.front();
    for (size_t s = 0; s < stateAnimations.size(); ++s) {
        AnimationEntry* entry = findAnimation(geometry, STATE_NAMES[s]);
        stateAnimations[s] = s > 0 && entry == geometry.defaultEntry ? nullptr : entry;
    }
}

void Bullet::followTrack(Vec3i& worldPosition, LQuat& worldRotation) const
{
    // relation holds the owner's index for track bullets. If that player is missing, the track is
    // anchored at the world origin with no turn.
    const Player* owner = battle->player(static_cast<size_t>(relation));
    const Vec3i origin = owner ? owner->position : Vec3i{};
    const LQuat turn = owner ? angleQuaternion(owner->rotationTrack) : IDENTITY_ROTATION;
    const LVec3 relative{static_cast<float>(relativePosition.x), static_cast<float>(relativePosition.y),
                         static_cast<float>(relativePosition.z)};
    // The relative offset is turned by the owner's track rotation, rounded to units and added to
    // the owner's position. The rotation composes the track turn with the bullet's own
    // orientation.
    worldPosition = addUnits(origin, roundToUnits(rotate(relative, turn)));
    worldRotation = compose(turn, orientation);
}

// Three placements are possible. A track request follows the owner every frame, and a relative
// request is placed once from the owner's position and rotation. Anything else takes position and
// rotation as world values. Both owner-based modes fall back to world values when the owner is
// missing.
void Bullet::place(const FireRequest& request)
{
    const int32_t ownerIndex = type.ownerIndex;
    const Player* owner = battle->player(static_cast<size_t>(ownerIndex));
    // motion is reset before MOVE_WORLD_AXES is set, so no flag from a previous flight of this
    // pooled bullet remains.
    motion = Motion{};
    if ((request.flags & FIRE_TRACK) && owner) {
        relation = ownerIndex;
        relativePosition = request.position;
        orientation = request.rotation;
        followTrack(position, rotation);
        motion.flags |= MOVE_WORLD_AXES;
    } else {
        relation = BULLET_WORLD;
        if ((request.flags & FIRE_RELATIVE) && owner) {
            const LVec3 offset{static_cast<float>(request.position.x), static_cast<float>(request.position.y),
                               static_cast<float>(request.position.z)};
            position = addUnits(owner->position, roundToUnits(rotate(offset, owner->rotation)));
            orientation = compose(owner->rotation, request.rotation);
        } else {
            position = request.position;
            orientation = request.rotation;
        }
        rotation = orientation;
    }
    target = request.target;
    targetOffset = toFloat(request.targetOffset);
    lockonBias = request.lockonBias;
    lastMove = {};
    endFlags = 0;
    // The spheres are emptied and centred on the start point until step rebuilds them from the
    // model.
    hitTestable = true;
    spheres.clear();
    spheres.centre = position;
    forwardSpeed = 0;
    // Entering normal also resets speed, the command cursor, homing and the generator.
    setState(BULLET_NORMAL);
    // The key is given on the first placement and kept while the pooled bullet is reused.
    if (!(flags & OBJECT_KEYED)) {
        key = this;
        flags |= OBJECT_KEYED;
    }
}

bool Bullet::setState(int32_t s)
{
    speed = 0;
    speedLimit = 0;
    speedChange = 0;
    state = s;
    stateFrame = 0;
    cursor = 0;
    homing = 0;
    rate = 0.0f;
    rateLimit = 0.0f;
    rateChange = 0.0f;
    spin = IDENTITY_ROTATION;
    // Clearing the generator stops any emissions started in the previous state.
    generator = Generator{};
    // s indexes stateAnimations directly, so it must lie between 0 and 3.
    AnimationEntry* entry = stateAnimations[static_cast<size_t>(s)];
    if (!entry)
        return false;
    setAnimation(*entry);
    return true;
}

bool Bullet::step()
{
    bool alive = true;
    // Ends requested since the last step are handled first. Hit wins over outside, and anything
    // else, including cancellation, erases. Example: endFlags HIT|OUTSIDE gives BULLET_HIT.
    if (endFlags) {
        const int32_t next = (endFlags & BULLET_END_HIT) ? BULLET_HIT
            : (endFlags & BULLET_END_OUTSIDE)            ? BULLET_FADEOUT
                                                         : BULLET_ERASE;
        alive = setState(next);
        hitTestable = false;
        endFlags = 0;
        // Leaving the level lists and clearing hitTestable keep an ending bullet out of later hit
        // tests.
        manager.leaveLevelLists(*this);
    }
    // A timeout of 0 means none. Otherwise a normal bullet fades out on the step that begins with
    // stateFrame at the timeout; for example, timeout 120 fades when stateFrame is 120.
    if (alive && state == BULLET_NORMAL && bulletMotion->timeout != 0 && stateFrame >= bulletMotion->timeout) {
        alive = setState(BULLET_FADEOUT);
        hitTestable = false;
        manager.leaveLevelLists(*this);
    }
    if (alive) {
        // Outside normal, no commands run and the bullet dies on the first frame past its state
        // animation's last frame.
        if (state == BULLET_NORMAL)
            runCommands();
        else if (stateFrame > lastFrame(*stateAnimations[static_cast<size_t>(state)]))
            alive = false;
    }
    if (alive) {
        // Records the speed used for this frame's move before approach changes it below.
        forwardSpeed = speed;
        // A track bullet advances along its own forward axis in owner-relative space. Its velocity
        // is the gap from its current position to the newly followed one, so the owner's movement
        // carries it along.
        if (relation != BULLET_WORLD) {
            const LVec3 ahead = rotate({0.0f, 0.0f, static_cast<float>(speed)}, orientation);
            relativePosition = addUnits(relativePosition, roundToUnits(ahead));
            Vec3i next;
            LQuat nextRotation;
            followTrack(next, nextRotation);
            motion.setVelocity({saturateToInt32(int64_t{next.x} - position.x),
                                saturateToInt32(int64_t{next.y} - position.y),
                                saturateToInt32(int64_t{next.z} - position.z)});
            rotation = nextRotation;
        } else {
            motion.setVelocity({0, 0, speed});
            rotation = orientation;
        }
        const Vec3i before = position;
        updateWorldMove();
        // The move is clamped to the bullet box only while a collision generator runs. The
        // limited-axis bits that collisionLimited reads from motion.result are what fire that
        // generator.
        if (generator.kind == CommandKind::genCollision)
            motion.move = clampPointMoveToBox(motion.move, manager.bulletBox(), position);
        integrateMotion();
        // lastMove is the move actually made after integration, saturated per axis.
        lastMove = {saturateToInt32(int64_t{position.x} - before.x), saturateToInt32(int64_t{position.y} - before.y),
                    saturateToInt32(int64_t{position.z} - before.z)};
        approach(speed, speedLimit, speedChange);
        rebuildSpheres();
        // stateFrame advances after the move, so a command due at frame n runs on the step that
        // begins with stateFrame n.
        stateFrame += 1;
        if (state == BULLET_NORMAL)
            alive = runGenerators();
    }
    // Every ending path, including a failed setState or a collision generator that exits, reports
    // the release here.
    if (!alive)
        notifyReleased();
    return alive;
}

void Bullet::rebuildSpheres()
{
    // With no model instance, the set is empty but centred on the bullet, as place leaves it.
    L3DObjectInstance* instance = currentInstance();
    if (!instance) {
        spheres.clear();
        spheres.centre = position;
        return;
    }
    const L3D_OBJINST_BOUND& bound = instance->bounds[COLLISION_ATTACK];
    spheres.build(instance->collGroups, bound.centre, bound.radius, COLLISION_ATTACK, position);
}

// A fixed range uses no draws. Otherwise every call draws four values in the order angle, x, y, z,
// even when the result is then identity. Each axis component is interpolated between axisFrom and
// axisTo by its draw.
LQuat Bullet::drawRotation(const RotationRange& range) const
{
    if (range.fixed)
        return range.fixedRotation;
    KOVRA_RAND* random = manager.random();
    const float angle = wrapRadians(range.angle + range.width * engineRandomValue(random));
    LVec3 axis;
    axis.x = range.axisFrom.x + (range.axisTo.x - range.axisFrom.x) * engineRandomValue(random);
    axis.y = range.axisFrom.y + (range.axisTo.y - range.axisFrom.y) * engineRandomValue(random);
    axis.z = range.axisFrom.z + (range.axisTo.z - range.axisFrom.z) * engineRandomValue(random);
    // An axis whose absolute components sum below NO_TURN cannot be normalised, so it gives no
    // turn, as does an angle below NO_TURN.
    if (angle < NO_TURN || std::fabs(axis.x) + std::fabs(axis.y) + std::fabs(axis.z) < NO_TURN)
        return IDENTITY_ROTATION;
    return axisRotation(axis, angle);
}

// Each generator command replaces the running one. A command with no binds, or a counted one with
// count 0 or less, leaves none running. Collision generators are not counted and get remaining 1.
void Bullet::startGenerator(const MotionCommand& command)
{
    generator = Generator{};
    const bool counted = command.kind != CommandKind::genCollision;
    if (command.binds.empty() || (counted && command.count <= 0))
        return;
    generator.kind = command.kind;
    generator.remaining = counted ? command.count : 1;
    generator.interval = command.interval;
    generator.pattern = command.pattern;
    generator.axis = command.axis;
    generator.exitOnCollision = command.exitOnCollision;
    generator.binds = &command.binds;
}

void Bullet::runCommands()
{
    LQuat oneShot = IDENTITY_ROTATION;
    const std::vector<MotionCommand>& commands = bulletMotion->commands;
    // The cursor walks the list in order and stops at the first command not yet due, so a command
    // listed after one of a later frame waits for it. Several due commands can run in one call.
    while (cursor < commands.size() && commands[cursor].frame <= stateFrame) {
        const MotionCommand& command = commands[cursor++];
        switch (command.kind) {
        case CommandKind::move:
            speed = command.speed;
            speedLimit = command.speedLimit;
            speedChange = command.speedChange;
            break;
        case CommandKind::lockon:
            homing = HOMING_ACTIVE;
            if (command.lockonFlags & LOCKON_CONTINUE)
                homing |= HOMING_CONTINUE;
            if (command.lockonFlags & LOCKON_XZ)
                homing |= HOMING_XZ;
            if (command.lockonFlags & LOCKON_ROTX)
                homing |= HOMING_ROTX;
            // The homing rates are scaled by the request's bias. Example: rate 0.1 with lockonBias
            // 0.5 gives 0.05 per frame.
            rate = command.rate * lockonBias;
            rateLimit = command.rateLimit * lockonBias;
            rateChange = command.rateChange * lockonBias;
            break;
        case CommandKind::rotate:
            // A rotate turns the bullet once this frame, while spin is applied every frame until
            // the next spin or state change.
            oneShot = drawRotation(command.rotation);
            break;
        case CommandKind::spin:
            spin = drawRotation(command.rotation);
            break;
        case CommandKind::faceUp: {
            // Turns the orientation about the axis at right angles to its up and world up, so its
            // up matches world up. When the two are opposite, the cross product cannot be
            // normalised and the forward axis is used instead.
            const LVec3 up = rotate({0.0f, 1.0f, 0.0f}, orientation);
            const LVec3 worldUp{0.0f, 1.0f, 0.0f};
            const float angle = angleBetween(up, worldUp);
            if (angle >= NO_TURN) {
                LVec3 axis = cross(up, worldUp);
                if (!normalizeSafe(axis, axis))
                    axis = rotate({0.0f, 0.0f, 1.0f}, orientation);
                orientation = compose(axisRotation(axis, angle), orientation);
            }
            break;
        }
        case CommandKind::genRandom:
        case CommandKind::genSet:
        case CommandKind::genPattern:
        case CommandKind::genCollision:
            startGenerator(command);
            break;
        case CommandKind::none:
            break;
        }
    }
    // Spin and the one-shot rotation are composed onto orientation on every normal frame, even
    // when no command was due.
    orientation = compose(orientation, compose(spin, oneShot));
    if (!(homing & HOMING_ACTIVE))
        return;
    // The turn rate moves toward its limit every frame, and homing stops once the rate and its
    // change are both zero.
    approach(rate, rateLimit, rateChange);
    if (rate == 0.0f && rateChange == 0.0f) {
        homing = 0;
        return;
    }
    LQuat turn;
    LVec3 direction;
    bool hasDirection = false;
    if (steerToTarget(turn, direction, hasDirection))
        orientation = compose(turn, orientation);
    // Continuous homing never stops on direction. Otherwise the first direction to the target is
    // kept as a reference, and homing ends once the direction is 90 degrees or more from it, where
    // the dot product is not positive.
    if ((homing & HOMING_CONTINUE) || !hasDirection)
        return;
    if (!(homing & HOMING_REFERENCE_TAKEN)) {
        referenceDirection = direction;
        homing |= HOMING_REFERENCE_TAKEN;
    } else if (dot(direction, referenceDirection) <= 0.0f) {
        homing = 0;
    }
}

bool Bullet::steerToTarget(LQuat& turn, LVec3& direction, bool& hasDirection) const
{
    hasDirection = false;
    // Only a valid player index that exists and is keyed can be aimed at. The aim point is that
    // player's damage target plus targetOffset, turned by the bullet's orientation.
    if (target < 0 || static_cast<size_t>(target) >= Battle::PLAYER_COUNT)
        return false;
    const Player* aimed = battle->player(static_cast<size_t>(target));
    if (!aimed || !(aimed->flags & OBJECT_KEYED))
        return false;
    const LVec3 aim = toFloat(aimed->damageTarget);
    const LVec3 offset = rotate(targetOffset, orientation);
    const LVec3 here = toFloat(position);
    LVec3 d = minus({aim.x + offset.x, aim.y + offset.y, aim.z + offset.z}, here);
    if (!normalizeSafe(d, d))
        return false;
    // XZ homing flattens the direction onto the horizontal plane. ROTX homing removes the
    // component along the bullet's side axis. Either one fails when what remains cannot be
    // normalised, for example a target straight above under XZ.
    if (homing & HOMING_XZ) {
        d.y = 0.0f;
        if (!normalizeSafe(d, d))
            return false;
    }
    if (homing & HOMING_ROTX) {
        const LVec3 side = rotate({1.0f, 0.0f, 0.0f}, orientation);
        d = minus(d, scaled(side, dot(d, side)));
        if (!normalizeSafe(d, d))
            return false;
    }
    direction = d;
    hasDirection = true;
    const LVec3 forward = rotate({0.0f, 0.0f, 1.0f}, orientation);
    // The turn is capped at rate per frame. Example: a target 0.5 off with rate 0.1 turns 0.1.
    // Below NO_TURN no turn is made, but the direction is still reported for the reference check
    // in runCommands.
    float angle = angleBetween(forward, d);
    if (angle > rate)
        angle = rate;
    if (angle < -rate)
        angle = -rate;
    if (angle < NO_TURN)
        return false;
    LVec3 axis;
    // The axis is perpendicular to forward and the target direction; parallel or opposite vectors
    // give no axis and so no turn.
    if (!normalizeSafe(cross(forward, d), axis))
        return false;
    turn = axisRotation(axis, angle);
    return true;
}

bool Bullet::anyChildCanStart() const
{
    // True while some bind's motion still has room for another queued child: its type's
    // pendingChildren, kept by requestChild, is below the type's bullet count.
    for (const BulletMotionBind& bind : *generator.binds) {
        const BulletMotion* child = manager.findMotion(type.ownerIndex, bind.id);
        if (child && child->type->pendingChildren < static_cast<int32_t>(child->type->bullets.size()))
            return true;
    }
    return false;
}

void Bullet::fireChild(const BulletMotionBind& bind, const LQuat& spread)
{
    // Binds are looked up under the parent type's owner. With flags 0 the child is placed in world
    // axes at the bind offset, turned by the parent's orientation. It faces orientation, then
    // spread, then the bind rotation, and it inherits target and lockonBias.
    BulletMotion* child = manager.findMotion(type.ownerIndex, bind.id);
    if (!child)
        return;
    FireRequest request;
    request.motion = child;
    request.flags = 0;
    const LVec3 offset{static_cast<float>(bind.offset.x), static_cast<float>(bind.offset.y),
                       static_cast<float>(bind.offset.z)};
    request.position = addUnits(position, roundToUnits(rotate(offset, orientation)));
    request.rotation = compose(orientation, compose(spread, bind.rotation));
    request.target = target;
    request.targetOffset = bind.offset2;
    request.lockonBias = lockonBias;
    // Dropped without notice when the child type's pending children already fill its pool.
    manager.requestChild(request);
}

bool Bullet::collisionLimited() const
{
    // Tests the clamp bits of the axis the generator watches. xz fires on either X or Z.
    switch (generator.axis) {
    case GeneratorAxis::x:
        return (motion.result & LIMITED_X) != 0;
    case GeneratorAxis::y:
        return (motion.result & LIMITED_Y) != 0;
    case GeneratorAxis::z:
        return (motion.result & LIMITED_Z) != 0;
    case GeneratorAxis::xz:
        return (motion.result & (LIMITED_X | LIMITED_Z)) != 0;
    }
    return false;
}

bool Bullet::runGenerators()
{
    if (generator.kind == CommandKind::none)
        return true;
    const std::vector<BulletMotionBind>& binds = *generator.binds;
    // A collision generator fires every bind once, unturned, when the clamp limited its axis. It
    // then stops, and with exitOnCollision set the bullet ends.
    if (generator.kind == CommandKind::genCollision) {
        if (!collisionLimited())
            return true;
        for (const BulletMotionBind& bind : binds)
            fireChild(bind, IDENTITY_ROTATION);
        const bool exit = generator.exitOnCollision;
        generator = Generator{};
        return !exit;
    }
    // With an interval above 0, one emission happens and the loop breaks, then the countdown
    // spaces the next ones. Example: interval 3 fires at frames n, n+3, n+6. With interval 0 or
    // less, all remaining emissions happen in this one call.
    while (generator.remaining > 0) {
        if (generator.countdown > 0 && --generator.countdown > 0)
            return true;
        // Every emission of a generator without an interval falls in this
        // frame; once none of its children can start any more, the rest
        // would start nothing either.
        if (generator.interval <= 0 && !anyChildCanStart()) {
            generator.remaining = 0;
            break;
        }
        generator.remaining -= 1;
        generator.countdown = generator.interval;
        // startGenerator only starts a generator with binds, so last is at least 0.
        const int32_t last = static_cast<int32_t>(binds.size()) - 1;
        switch (generator.kind) {
        case CommandKind::genRandom:
            fireChild(binds[static_cast<size_t>(engineRandomRange(manager.random(), 0, last))], IDENTITY_ROTATION);
            break;
        case CommandKind::genSet:
            fireChild(binds[generator.nextBind], IDENTITY_ROTATION);
            // genSet cycles through the binds in order and wraps. Example: with 3 binds, emissions
            // use 0, 1, 2, 0.
            generator.nextBind = (generator.nextBind + 1) % binds.size();
            break;
        case CommandKind::genPattern:
            // One child for each rotation of the pattern, each from a bind picked at random.
            for (const LQuat& spread : manager.patterns().rotations(generator.pattern))
                fireChild(binds[static_cast<size_t>(engineRandomRange(manager.random(), 0, last))], spread);
            break;
        default:
            break;
        }
        // The countdown starts in the next frame.
        if (generator.interval > 0)
            break;
    }
    return true;
}

void Bullet::cancel(int32_t playerIndex, const PairList& erase)
{
    if (state != BULLET_NORMAL)
        return;
    // At the next step this erases the bullet, since a cancelled end is neither hit nor outside.
    endFlags |= BULLET_END_CANCELLED;
    manager.spawnScoretips(playerIndex, erase, position);
}

} // namespace ab
