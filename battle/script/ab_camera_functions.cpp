// The natives of a camera script.

#include "battle/core/ab_environments.h"

#include "battle/actor/ab_player.h"
#include "battle/camera/ab_camera.h"
#include "battle/core/ab_battle.h"
#include "battle/script/ab_common_functions.h"
#include "battle/script/ab_script_players.h"

#include "game/script/script_vec3.h"
#include "game/script/script_vm.h"

namespace ab {

namespace {

// Passes the four values straight to the camera that is this machine's actor; nothing is checked
// here.
void cameraSetPerspective(HSQUIRRELVM vm, SQFloat fovDegrees, SQFloat aspect, SQFloat zNear, SQFloat zFar)
{
    scriptActor<Camera>(vm).setPerspective(fovDegrees, aspect, zNear, zFar);
}

void cameraSetView(HSQUIRRELVM vm, ScriptObject eye, ScriptObject target, ScriptObject up)
{
    // Each vector is read only after the one before it proved a Vec3, so reading stops at the
    // first argument that is not one.
    const Vec3* e = scriptGetVec3(eye);
    const Vec3* t = e ? scriptGetVec3(target) : nullptr;
    const Vec3* u = t ? scriptGetVec3(up) : nullptr;
    // The view changes only when all three arguments are Vec3s; otherwise the camera keeps its
    // current view.
    if (u)
        scriptActor<Camera>(vm).setView({e->x, e->y, e->z}, {t->x, t->y, t->z}, {u->x, u->y, u->z});
}

SQInteger cameraGetPlayerId(HSQUIRRELVM vm)
{
    return scriptActor<Camera>(vm).playerIndex();
}

// Unlike the player's own native, this one addresses any player by index. An index that names no
// player, or no parameter of that player, does nothing, and the write goes through store rather
// than a plain assignment.
void playerSetParameterValue(HSQUIRRELVM vm, SQInteger playerIndex, SQInteger index, SQInteger value)
{
    Player* player = scriptPlayerAt(vm, playerIndex);
    if (ParameterRecord* record = player ? scriptParameterOf(*player, index) : nullptr)
        record->store(value);
}

} // namespace

// The common set comes first, binding the machine to the battle's common state and to the camera's
// generator. The player readers are the shared ones.
void registerCameraFunctions(ScriptVM& machine, Battle& battle, KOVRA_RAND* random)
{
    registerCommonFunctions(machine, battle.common(), random);
    machine.getRootTable()
        .bindNative(u"cameraSetPerspective", cameraSetPerspective)
        .bindNative(u"cameraSetView", cameraSetView)
        .bindNative(u"cameraGetPlayerId", cameraGetPlayerId)
        .bindNative(u"playerGetParameterValue", player_readers::playerGetParameterValue)
        .bindNative(u"playerSetParameterValue", playerSetParameterValue)
        .bindNative(u"playerGetCollMove", player_readers::playerGetCollMove)
        .bindNative(u"playerGetPos", player_readers::playerGetPos)
        .bindNative(u"playerGetRot", player_readers::playerGetRot);
}

} // namespace ab
