#include "battle/script/ab_brain_functions.h"

#include "battle/actor/ab_player.h"
#include "battle/brain/ab_controller_brain.h"
#include "battle/engine/ab_engine.h"

#include "game/script/script_handle.h"
#include "game/script/script_report.h"
#include "game/script/script_vec3.h"
#include "game/script/script_vm.h"

namespace ab {

namespace {

ControllerBrain& brain(HSQUIRRELVM vm)
{
    return *static_cast<ControllerBrain*>(scriptContext(vm).actor);
}

// The player an index names; null after the report when it names none.
const Player* playerAt(HSQUIRRELVM vm, SQInteger index)
{
    if (!scriptIndexInRange(index, Engine::PLAYER_COUNT))
        return nullptr;
    const Player* player = engineOf(vm).player(static_cast<size_t>(index));
    if (!player)
        scriptReportIndexOutOfRange(index);
    return player;
}

ScriptObject vec3OfUnits(HSQUIRRELVM vm, const Vec3i& value)
{
    return scriptNewVec3(vm, fixedToFloat(value.x), fixedToFloat(value.y), fixedToFloat(value.z));
}

SQInteger brainGetLevel(HSQUIRRELVM vm)
{
    return brain(vm).level();
}

SQInteger brainGetPlayerId(HSQUIRRELVM vm)
{
    return brain(vm).player();
}

void ctrlSetValue(HSQUIRRELVM vm, SQInteger input, SQFloat value)
{
    if (scriptIndexInRange(input, ControllerState::kInputCount))
        brain(vm).setValue(static_cast<int>(input), value);
}

const SQChar* playerGetName(HSQUIRRELVM vm, SQInteger index)
{
    const Player* player = playerAt(vm, index);
    return player && player->directory ? player->directory : u"";
}

SQInteger playerGetParameterValue(HSQUIRRELVM vm, SQInteger index, SQInteger parameter)
{
    const Player* player = playerAt(vm, index);
    if (!player || !scriptIndexInRange(parameter, player->combat.parameters.count()))
        return 0;
    return player->combat.parameters[static_cast<size_t>(parameter)].value;
}

ScriptObject playerGetCollMove(HSQUIRRELVM vm, SQInteger index)
{
    const Player* player = playerAt(vm, index);
    if (!player)
        return ScriptObject(vm);
    const ScriptObject table = ScriptObject::newTable(vm);
    table.setFloat(u"radius", fixedToFloat(player->body.radius));
    table.setFloat(u"top", fixedToFloat(player->body.top));
    table.setFloat(u"bottom", fixedToFloat(player->body.bottom));
    return table;
}

ScriptObject playerGetPos(HSQUIRRELVM vm, SQInteger index)
{
    const Player* player = playerAt(vm, index);
    return player ? vec3OfUnits(vm, player->position) : ScriptObject(vm);
}

SQFloat playerGetRot(HSQUIRRELVM vm, SQInteger index)
{
    const Player* player = playerAt(vm, index);
    return player ? angleToDegrees(player->rotationAngle) : 0.0f;
}

ScriptObject playerGetDamageTarget(HSQUIRRELVM vm, SQInteger index)
{
    const Player* player = playerAt(vm, index);
    return player ? vec3OfUnits(vm, player->damageTarget) : ScriptObject(vm);
}

ScriptObject stageGetCollMove(HSQUIRRELVM vm)
{
    const Box& box = engineOf(vm).stage().moveBox;
    const ScriptObject table = ScriptObject::newTable(vm);
    table.setFloat(u"minX", fixedToFloat(box.min.x));
    table.setFloat(u"minY", fixedToFloat(box.min.y));
    table.setFloat(u"minZ", fixedToFloat(box.min.z));
    table.setFloat(u"maxX", fixedToFloat(box.max.x));
    table.setFloat(u"maxY", fixedToFloat(box.max.y));
    table.setFloat(u"maxZ", fixedToFloat(box.max.z));
    return table;
}

} // namespace

void bindBrainFunctions(ScriptVM& machine)
{
    machine.getRootTable()
        .bindNative(u"brainGetLevel", brainGetLevel)
        .bindNative(u"brainGetPlayerId", brainGetPlayerId)
        .bindNative(u"ctrlSetValue", ctrlSetValue)
        .bindNative(u"playerGetName", playerGetName)
        .bindNative(u"playerGetParameterValue", playerGetParameterValue)
        .bindNative(u"playerGetCollMove", playerGetCollMove)
        .bindNative(u"playerGetPos", playerGetPos)
        .bindNative(u"playerGetRot", playerGetRot)
        .bindNative(u"playerGetDamageTarget", playerGetDamageTarget)
        .bindNative(u"stageGetCollMove", stageGetCollMove);
}

} // namespace ab
