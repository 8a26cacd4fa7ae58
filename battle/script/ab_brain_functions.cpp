/*
 * Natives that a brain's script calls: readers of its own controller brain, a writer for one
 * controller input, a reader of the stage's move box, and the shared player readers.
 * bindBrainFunctions binds all of them on the machine's root table.
 */
#include "battle/script/ab_brain_functions.h"

#include "battle/actor/ab_player.h"
#include "battle/brain/ab_controller_brain.h"
#include "battle/core/ab_battle.h"
#include "battle/script/ab_script_players.h"
#include "battle/stage/ab_stage.h"

#include "game/script/script_handle.h"
#include "game/script/script_report.h"
#include "game/script/script_vm.h"

namespace ab {

namespace {

SQInteger brainGetLevel(HSQUIRRELVM vm)
{
    // The brain is the actor that the calling machine belongs to.
    return scriptActor<ControllerBrain>(vm).level();
}

SQInteger brainGetPlayerId(HSQUIRRELVM vm)
{
    return scriptActor<ControllerBrain>(vm).player();
}

void ctrlSetValue(HSQUIRRELVM vm, SQInteger input, SQFloat value)
{
    // An input index outside the controller's inputs is ignored without a report.
    if (scriptIndexInRange(input, ControllerState::kInputCount))
        scriptActor<ControllerBrain>(vm).setValue(static_cast<int>(input), value);
}

ScriptObject stageGetCollMove(HSQUIRRELVM vm)
{
    // Each call builds a new table. Its bounds are the fixed-point box converted to world floats.
    const Box& box = battleOf(vm).stage().moveBox;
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
    // The player readers come from player_readers and are bound under the same names as their
    // functions.
    machine.getRootTable()
        .bindNative(u"brainGetLevel", brainGetLevel)
        .bindNative(u"brainGetPlayerId", brainGetPlayerId)
        .bindNative(u"ctrlSetValue", ctrlSetValue)
        .bindNative(u"playerGetName", player_readers::playerGetName)
        .bindNative(u"playerGetParameterValue", player_readers::playerGetParameterValue)
        .bindNative(u"playerGetCollMove", player_readers::playerGetCollMove)
        .bindNative(u"playerGetPos", player_readers::playerGetPos)
        .bindNative(u"playerGetRot", player_readers::playerGetRot)
        .bindNative(u"playerGetDamageTarget", player_readers::playerGetDamageTarget)
        .bindNative(u"stageGetCollMove", stageGetCollMove);
}

} // namespace ab
