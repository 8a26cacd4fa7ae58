/*
 * Natives of a player script, each acting on the calling player through scriptActor<Player>. They
 * cover geometry and animation handles, parameter records, motion, rotation, damage and the
 * player's controller. Vectors cross between script floats and fixed-point units through
 * vec3ToFixed and fixedToFloat. Integer arguments are narrowed with saturateToInt32 before they
 * are stored in 32-bit fields. Motion natives fill the velocity, limit, acceleration and ratio of
 * the player's Motion, on all axes at once or through AxisMove on one axis.
 * bindPlayerStateFunctions registers them, and its other* names reuse the shared readers that
 * reach any player by index.
 */
#include "battle/script/ab_player_functions.h"

#include "battle/actor/ab_player.h"
#include "battle/core/ab_battle.h"
#include "battle/script/ab_script_players.h"

#include "game/controller/controller.h"
#include "game/script/script_handle.h"
#include "game/script/script_report.h"
#include "game/script/script_vec3.h"
#include "game/script/script_vm.h"

#include <vector>

namespace ab {

namespace {

// A Vec3 argument in units; false after the report for anything else.
bool unitsOf(const ScriptObject& value, Vec3i& out)
{
    // For anything but a Vec3 this returns false and leaves `out` as it was, so callers keep their
    // zero-initialised vectors.
    const Vec3* vector = scriptGetVec3(value);
    if (!vector)
        return false;
    // Float world units become fixed-point units here; vec3OfUnits does the reverse for results.
    out = vec3ToFixed(LVec3{vector->x, vector->y, vector->z});
    return true;
}

ScriptObject vec3OfUnits(HSQUIRRELVM vm, const Vec3i& value)
{
    return scriptNewVec3(vm, fixedToFloat(value.x), fixedToFloat(value.y), fixedToFloat(value.z));
}

// Geometry and animation.

SQInteger playerGetId(HSQUIRRELVM vm)
{
    // The player's own index, the same value other natives take as a player index.
    return scriptActor<Player>(vm).index;
}

ScriptHandle playerLoadGeometry(HSQUIRRELVM vm, const SQChar* name)
{
    // Whatever loadGeometry returns, only its handle goes back to the script.
    return scriptActor<Player>(vm).loadGeometry(name).handle;
}

ScriptHandle playerGetAnimation(HSQUIRRELVM vm, ScriptHandle geometry, const SQChar* name)
{
    Player& player = scriptActor<Player>(vm);
    // An unknown geometry handle gives the default, empty handle.
    Geometry* found = player.findGeometry(geometry);
    return found ? player.findAnimation(*found, name)->handle : ScriptHandle{};
}

ScriptHandle playerGetAnimationDefault(HSQUIRRELVM vm, ScriptHandle geometry)
{
    Geometry* found = scriptActor<Player>(vm).findGeometry(geometry);
    return found ? found->defaultEntry->handle : ScriptHandle{};
}

ScriptHandle playerGetCurrentAnimation(HSQUIRRELVM vm)
{
    const Player& player = scriptActor<Player>(vm);
    // Before any animation is set, the answer is the empty handle.
    return player.currentEntry ? player.currentEntry->handle : ScriptHandle{};
}

void playerSetCurrentAnimation(HSQUIRRELVM vm, ScriptHandle anim)
{
    Player& player = scriptActor<Player>(vm);
    // A handle that names no entry of this player is ignored. The add variant below has the same
    // guard.
    if (AnimationEntry* entry = player.findEntry(anim))
        player.setAnimation(*entry);
}

void playerAddCurrentAnimation(HSQUIRRELVM vm, ScriptHandle anim)
{
    Player& player = scriptActor<Player>(vm);
    if (AnimationEntry* entry = player.findEntry(anim))
        player.addAnimation(*entry);
}

SQInteger playerGetAnimationLastFrame(HSQUIRRELVM vm, ScriptHandle anim)
{
    const AnimationEntry* entry = scriptActor<Player>(vm).findEntry(anim);
    // 0 for an unknown handle, which is also what the loop-frame reader returns.
    return entry ? Object::lastFrame(*entry) : 0;
}

SQInteger playerGetAnimationLoopFrame(HSQUIRRELVM vm, ScriptHandle anim)
{
    const AnimationEntry* entry = scriptActor<Player>(vm).findEntry(anim);
    return entry ? Object::loopFrame(*entry) : 0;
}

bool playerIsDraw(HSQUIRRELVM vm)
{
    // Drawing is the negation of the hidden flag, in both the getter and the setter.
    return !scriptActor<Player>(vm).isHidden();
}

void playerSetDraw(HSQUIRRELVM vm, bool drawn)
{
    scriptActor<Player>(vm).setHidden(!drawn);
}

// Parameters.

SQInteger playerGetParameterValue(HSQUIRRELVM vm, SQInteger index)
{
    // A missing parameter reads as 0, the same as the system parameter reader.
    const ParameterRecord* record = scriptParameterOf(scriptActor<Player>(vm), index);
    return record ? record->value : 0;
}

void playerSetParameterValue(HSQUIRRELVM vm, SQInteger index, SQInteger value)
{
    // The write goes through store, so the record's own rules apply to the value.
    if (ParameterRecord* record = scriptParameterOf(scriptActor<Player>(vm), index))
        record->store(value);
}

void playerInitParameterValue(HSQUIRRELVM vm, SQInteger index)
{
    const std::vector<ParameterDefine>& defines = battleOf(vm).playerParameterDefines();
    ParameterRecord* record = scriptParameterOf(scriptActor<Player>(vm), index);
    // Resetting needs both a player record and a battle define at the index; if either is missing,
    // nothing changes.
    if (!record || !scriptIndexInRange(index, defines.size()))
        return;
    record->store(defines[static_cast<size_t>(index)].initial);
}

void playerSetParameterRange(HSQUIRRELVM vm, SQInteger index, SQInteger min, SQInteger max)
{
    if (ParameterRecord* record = scriptParameterOf(scriptActor<Player>(vm), index)) {
        // Bounds are saturated first; for example, a max of 5 000 000 000 becomes INT32_MAX.
        record->setRange(saturateToInt32(min), saturateToInt32(max));
        // With non-zero bounds the current value is stored again, so store checks it against the
        // new bounds. With a zero range the value stays as it was, possibly outside.
        if (record->range != 0.0f)
            record->store(record->value);
    }
}

void playerSetParameterFlag(HSQUIRRELVM vm, SQInteger index, SQInteger flags)
{
    // Flags replace the old ones outright, saturated to 32 bits.
    if (ParameterRecord* record = scriptParameterOf(scriptActor<Player>(vm), index))
        record->flags = saturateToInt32(flags);
}

void playerSetParameterCondition(HSQUIRRELVM vm, SQInteger index, ScriptObject indexes, SQInteger limit)
{
    Player& player = scriptActor<Player>(vm);
    // Every listed index is read and saturated before the target is checked.
    const SQInteger count = indexes.getSize();
    std::vector<int32_t> conditions;
    for (SQInteger k = 0; k < count; ++k)
        conditions.push_back(saturateToInt32(indexes.getIntegerAt(k)));
    // An unknown target parameter leaves everything unchanged.
    if (!scriptParameterOf(player, index))
        return;
    // When setConditions refuses, each condition that names no parameter is reported, one report
    // per bad index.
    if (!player.combat.parameters.setConditions(static_cast<size_t>(index), conditions, saturateToInt32(limit))) {
        for (int32_t condition : conditions)
            if (!player.combat.parameters.contains(condition))
                scriptReportIndexOutOfRange(condition);
    }
}

// Position and motion.

ScriptObject playerGetPos(HSQUIRRELVM vm)
{
    // The position goes back to the script as float units.
    return vec3OfUnits(vm, scriptActor<Player>(vm).position);
}

void playerSetMoveFlags(HSQUIRRELVM vm, SQInteger flags)
{
    // Flags and result are stored saturated; the result is read back as stored.
    scriptActor<Player>(vm).motion.flags = saturateToInt32(flags);
}

SQInteger playerGetMoveResult(HSQUIRRELVM vm)
{
    return scriptActor<Player>(vm).motion.result;
}

void playerSetMoveResult(HSQUIRRELVM vm, SQInteger value)
{
    scriptActor<Player>(vm).motion.result = saturateToInt32(value);
}

void playerMove(HSQUIRRELVM vm, ScriptObject velocity)
{
    Vec3i v{};
    // Anything but a Vec3 leaves the motion untouched.
    if (unitsOf(velocity, v))
        scriptActor<Player>(vm).motion.setVelocity(v);
}

void playerMoveAccel(HSQUIRRELVM vm, ScriptObject velocity, ScriptObject limit, ScriptObject acceleration)
{
    Vec3i v{};
    Vec3i l{};
    Vec3i a{};
    // The short-circuit stops at the first argument that is not a Vec3, and the motion is not
    // touched unless all three convert.
    if (!unitsOf(velocity, v) || !unitsOf(limit, l) || !unitsOf(acceleration, a))
        return;
    Motion& motion = scriptActor<Player>(vm).motion;
    motion.velocity = v;
    motion.limit = l;
    motion.acceleration = a;
    // The ratio is set to 1024 on every axis, the value every non-bias motion native writes.
    motion.ratio = {1024, 1024, 1024};
}

void playerMoveBias(HSQUIRRELVM vm, ScriptObject velocity, ScriptObject limit, ScriptObject ratio)
{
    Vec3i v{};
    Vec3i l{};
    Vec3i r{};
    if (!unitsOf(velocity, v) || !unitsOf(limit, l) || !unitsOf(ratio, r))
        return;
    Motion& motion = scriptActor<Player>(vm).motion;
    motion.velocity = v;
    motion.limit = l;
    // A bias move carries no acceleration; the script's third vector becomes the ratio.
    motion.acceleration = {};
    motion.ratio = r;
}

void playerMoveStop(HSQUIRRELVM vm)
{
    scriptActor<Player>(vm).motion.stop();
}

// The natives of one axis of the actor's own frame.
template <int32_t Vec3i::*Axis>
struct AxisMove {
    // Forward is z, Side is x and Up is y. A plain move sets velocity and limit both to
    // `velocity`, with no acceleration.
    static void move(HSQUIRRELVM vm, SQFloat velocity)
    {
        set(scriptActor<Player>(vm).motion, toFixed(velocity), toFixed(velocity), 0, 1024);
    }
    static void accel(HSQUIRRELVM vm, SQFloat velocity, SQFloat limit, SQFloat acceleration)
    {
        set(scriptActor<Player>(vm).motion, toFixed(velocity), toFixed(limit), toFixed(acceleration), 1024);
    }
    static void bias(HSQUIRRELVM vm, SQFloat velocity, SQFloat limit, SQFloat ratio)
    {
        set(scriptActor<Player>(vm).motion, toFixed(velocity), toFixed(limit), 0, toFixed(ratio));
    }
    // Stopping zeroes this axis and puts its ratio back to 1024.
    static void stop(HSQUIRRELVM vm) { set(scriptActor<Player>(vm).motion, 0, 0, 0, 1024); }

    // The member pointer picks one axis, so the other two axes keep their values.
    static void set(Motion& motion, int32_t velocity, int32_t limit, int32_t acceleration, int32_t ratio)
    {
        motion.velocity.*Axis = velocity;
        motion.limit.*Axis = limit;
        motion.acceleration.*Axis = acceleration;
        motion.ratio.*Axis = ratio;
    }
};

using Forward = AxisMove<&Vec3i::z>;
using Side = AxisMove<&Vec3i::x>;
using Up = AxisMove<&Vec3i::y>;

// Rotation and damage.

SQFloat playerGetRot(HSQUIRRELVM vm)
{
    // The stored angle is converted to degrees; the track and the damage direction are read the
    // same way.
    return angleToDegrees(scriptActor<Player>(vm).rotationAngle);
}

void playerSetRot(HSQUIRRELVM vm, SQFloat degrees)
{
    // The rotation goes through setRotation, while the track below is only wrapped and assigned.
    scriptActor<Player>(vm).setRotation(degreesToAngle(degrees));
}

SQFloat playerGetRotTrack(HSQUIRRELVM vm)
{
    return angleToDegrees(scriptActor<Player>(vm).rotationTrack);
}

void playerSetRotTrack(HSQUIRRELVM vm, SQFloat degrees)
{
    scriptActor<Player>(vm).rotationTrack = wrapAngle(degreesToAngle(degrees));
}

bool playerIsDamageExist(HSQUIRRELVM vm)
{
    // These read what the combat state holds now: whether damage exists and the direction it came
    // from.
    return scriptActor<Player>(vm).combat.damaged;
}

SQFloat playerGetDamageRot(HSQUIRRELVM vm)
{
    return angleToDegrees(scriptActor<Player>(vm).combat.damageDirection);
}

// Controller.

Controller& input(HSQUIRRELVM vm)
{
    // Dereferences the controller with no check, so every ctrl native here needs a player that has
    // one.
    return *scriptActor<Player>(vm).controller();
}

void ctrlClear(HSQUIRRELVM vm)
{
    input(vm).clear();
}

// Event, status and intr are each a get/set pair on the player's own controller, with the script
// index narrowed to int.
bool playerCtrlGetEvent(HSQUIRRELVM vm, SQInteger i)
{
    return input(vm).getEvent(static_cast<int>(i));
}

void ctrlSetEvent(HSQUIRRELVM vm, SQInteger i, bool on)
{
    input(vm).setEvent(static_cast<int>(i), on);
}

bool ctrlGetStatus(HSQUIRRELVM vm, SQInteger i)
{
    return input(vm).getStatus(static_cast<int>(i));
}

void ctrlSetStatus(HSQUIRRELVM vm, SQInteger i, bool on)
{
    input(vm).setStatus(static_cast<int>(i), on);
}

bool ctrlGetIntr(HSQUIRRELVM vm, SQInteger i)
{
    return input(vm).getIntr(static_cast<int>(i));
}

void ctrlSetIntr(HSQUIRRELVM vm, SQInteger i, bool on)
{
    input(vm).setIntr(static_cast<int>(i), on);
}

} // namespace

void bindPlayerStateFunctions(ScriptVM& machine)
{
    // ctrlGetEvent here reads the player's own controller, unlike the guide's version, which takes
    // a player index.
    machine.getRootTable()
        .bindNative(u"playerGetId", playerGetId)
        .bindNative(u"playerLoadGeometry", playerLoadGeometry)
        .bindNative(u"playerGetAnimation", playerGetAnimation)
        .bindNative(u"playerGetAnimationDefault", playerGetAnimationDefault)
        .bindNative(u"playerGetCurrentAnimation", playerGetCurrentAnimation)
        .bindNative(u"playerSetCurrentAnimation", playerSetCurrentAnimation)
        .bindNative(u"playerAddCurrentAnimation", playerAddCurrentAnimation)
        .bindNative(u"playerGetAnimationLastFrame", playerGetAnimationLastFrame)
        .bindNative(u"playerGetAnimationLoopFrame", playerGetAnimationLoopFrame)
        .bindNative(u"playerIsDraw", playerIsDraw)
        .bindNative(u"playerSetDraw", playerSetDraw)
        .bindNative(u"playerGetParameterValue", playerGetParameterValue)
        .bindNative(u"playerSetParameterValue", playerSetParameterValue)
        .bindNative(u"playerInitParameterValue", playerInitParameterValue)
        .bindNative(u"playerSetParameterRange", playerSetParameterRange)
        .bindNative(u"playerSetParameterFlag", playerSetParameterFlag)
        .bindNative(u"playerSetParameterCondition", playerSetParameterCondition)
        .bindNative(u"otherGetParameterValue", player_readers::playerGetParameterValue)
        .bindNative(u"playerGetPos", playerGetPos)
        .bindNative(u"playerSetMoveFlags", playerSetMoveFlags)
        .bindNative(u"playerGetMoveResult", playerGetMoveResult)
        .bindNative(u"playerSetMoveResult", playerSetMoveResult)
        .bindNative(u"playerMove", playerMove)
        .bindNative(u"playerMoveAccel", playerMoveAccel)
        .bindNative(u"playerMoveBias", playerMoveBias)
        .bindNative(u"playerMoveStop", playerMoveStop)
        .bindNative(u"playerMoveForward", Forward::move)
        .bindNative(u"playerMoveForwardAccel", Forward::accel)
        .bindNative(u"playerMoveForwardBias", Forward::bias)
        .bindNative(u"playerMoveForwardStop", Forward::stop)
        .bindNative(u"playerMoveSide", Side::move)
        .bindNative(u"playerMoveSideAccel", Side::accel)
        .bindNative(u"playerMoveSideBias", Side::bias)
        .bindNative(u"playerMoveSideStop", Side::stop)
        .bindNative(u"playerMoveUp", Up::move)
        .bindNative(u"playerMoveUpAccel", Up::accel)
        .bindNative(u"playerMoveUpBias", Up::bias)
        .bindNative(u"playerMoveUpStop", Up::stop)
        .bindNative(u"playerGetRot", playerGetRot)
        .bindNative(u"playerSetRot", playerSetRot)
        .bindNative(u"playerGetRotTrack", playerGetRotTrack)
        .bindNative(u"playerSetRotTrack", playerSetRotTrack)
        .bindNative(u"playerIsDamageExist", playerIsDamageExist)
        .bindNative(u"playerGetDamageRot", playerGetDamageRot)
        .bindNative(u"otherGetDamageTarget", player_readers::playerGetDamageTarget)
        .bindNative(u"ctrlClear", ctrlClear)
        .bindNative(u"ctrlGetEvent", playerCtrlGetEvent)
        .bindNative(u"ctrlSetEvent", ctrlSetEvent)
        .bindNative(u"ctrlGetStatus", ctrlGetStatus)
        .bindNative(u"ctrlSetStatus", ctrlSetStatus)
        .bindNative(u"ctrlGetIntr", ctrlGetIntr)
        .bindNative(u"ctrlSetIntr", ctrlSetIntr);
}

} // namespace ab
