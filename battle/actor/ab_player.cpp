/*
 * Runs a fighter from set-up to release. init makes the actor keyed with both players told of its
 * release, takes the controller and calls start, which can also be called again to reset combat
 * state, geometries and the script and boot a fresh script machine. Each frame update runs input
 * and script and computes the world move before the clamps; postUpdate, after them, moves the
 * actor and rebuilds spheres and the damage target. release ends script and controller before
 * Object::release lets go of the battle.
 */
#include "battle/actor/ab_player.h"

#include "battle/core/ab_battle.h"
#include "battle/core/ab_environments.h"
#include "battle/units/ab_body_cylinder.h"

#include "game/controller/controller.h"
#include "game/script/script_vm.h"

namespace ab {

Player::Player() = default;

Player::~Player()
{
    // Object::release then finds the battle cleared, and ~Object releases an already empty
    // geometry list.
    Player::release();
}

void Player::init(Battle& owner, int32_t playerIndex, const SQChar* playerDirectory, std::unique_ptr<Controller> input,
                  int32_t startAngle, const Vec3i& startPosition)
{
    // Wrapped once, so the quaternion and both angle fields agree.
    const int32_t angle = wrapAngle(startAngle);
    Object::init(owner, angleQuaternion(angle), startPosition, playerDirectory, OBJECT_PLAYER);
    // Set after Object::init, which clears flags and key.
    flags = OBJECT_KEYED | OBJECT_NOTIFY_PLAYERS;
    key = this;
    index = playerIndex;
    controller_ = std::move(input);
    rotationAngle = angle;
    rotationTrack = angle;
    combat.clearAttacks();
    start();
}

void Player::start()
{
    battle->removePlayerBullets(index);
    combat.clearAttacks();
    combat.parameters.clear();
    deleteScript();
    releaseGeometries();
    combat.parameters.buildFrom(battle->playerParameterDefines());
    body = BodyCylinder{};
    combat.bodySpheres.clear();
    combat.damaged = false;
    combat.damageDirection = 0;
    combat.attackSpheres.clear();
    damageTarget = position;
    // A fresh machine each start; deleteScript freed the previous one.
    script_ = new ScriptVM(*battle->manager());
    registerPlayerFunctions(*script_, *battle);
    script_->loadRequiredFromDirectory(u"main", directory, battle->scriptOwner(), this);
}

void Player::update()
{
    controller_->refresh();
    script_->work();
    combat.damaged = false;
    // Retried every frame while the radius stays 0, so the cylinder comes from the first geometry
    // that yields one.
    if (body.radius == 0 && currentGeometry)
        buildBodyCylinder(currentGeometry->object.data.Get(), body);
    // The centre follows the position before the world move is taken.
    body.centre = position;
    updateWorldMove();
}

void Player::postUpdate()
{
    integrateMotion();
    rebuildSpheres(combat.bodySpheres, COLLISION_BODY);
    if (combat.bodySpheres.radius != 0) {
        damageTarget = combat.bodySpheres.centre;
    } else {
        damageTarget = body.centre;
        // Example: centre y 100, top 200, bottom 40 gives 100 + 120 = 220; the sum is taken in 64
        // bits before halving.
        damageTarget.y = saturateToInt32(int64_t{damageTarget.y} + (int64_t{body.top} + body.bottom) / 2);
    }
    // Attack spheres are rebuilt only while an attack is pending.
    if (combat.pendingAttack != 0)
        rebuildSpheres(combat.attackSpheres, COLLISION_ATTACK);
}

void Player::rebuildSpheres(SphereSet& set, uint32_t kind)
{
    L3DObjectInstance* instance = currentInstance();
    if (!instance) {
        set.clear();
        set.centre = position;
        return;
    }
    // The collision kind indexes the instance's bounds.
    const L3D_OBJINST_BOUND& bound = instance->bounds[kind];
    set.build(instance->collGroups, bound.centre, bound.radius, kind, position);
}

void Player::release()
{
    if (!battle)
        return;
    notifyReleased();
    combat.clearAttacks();
    combat.parameters.clear();
    deleteScript();
    if (controller_) {
        controller_->release();
        controller_.reset();
    }
    // Last, because Object::release returns at once without a battle, and it is what clears the
    // battle.
    Object::release();
}

void Player::setRotation(int32_t angle)
{
    // rotationTrack is left as it was.
    rotationAngle = wrapAngle(angle);
    rotation = angleQuaternion(rotationAngle);
}

void Player::deleteScript()
{
    // Deleting null does nothing, so repeated calls are harmless.
    delete script_;
    script_ = nullptr;
}

} // namespace ab
