// The bodies of the environments declared in battle/core, each binding the
// natives of this folder; the camera's is beside its natives.

#include "battle/core/ab_environments.h"

#include "battle/core/ab_battle.h"
#include "battle/script/ab_bullet_functions.h"
#include "battle/script/ab_brain_functions.h"
#include "battle/script/ab_common_functions.h"
#include "battle/script/ab_player_action_functions.h"
#include "battle/script/ab_guide_functions.h"
#include "battle/script/ab_player_functions.h"
#include "battle/script/ab_scoretip_functions.h"
#include "battle/script/ab_stage_functions.h"
#include "battle/script/ab_system_functions.h"
#include "battle/script/ab_system_parameter_functions.h"

#include "game/sprite/sprite_script.h"

namespace ab {

// The system environment binds, in this order: the sprite natives, the common set on the battle's
// generator, then the system, scoretip, system-parameter and system-input natives.
void registerSystemFunctions(ScriptVM& machine, Battle& battle)
{
    bindSpriteFunctions(machine);
    registerCommonFunctions(machine, battle.common(), battle.random());
    bindSystemFunctions(machine);
    bindScoretipFunctions(machine);
    bindSystemParameterFunctions(machine);
    bindSystemInputFunctions(machine);
}

// This is the only environment here apart from the brain's that takes a generator from its caller;
// its common natives draw from `random`, not from the battle's.
void registerGuideFunctions(ScriptVM& machine, Battle& battle, KOVRA_RAND* random)
{
    bindSpriteFunctions(machine);
    registerCommonFunctions(machine, battle.common(), random);
    bindGuideFunctions(machine);
}

// A player script gets the common set, then its own state natives, its actions, and the bullet
// natives, which define and fire with the player's own handles.
void registerPlayerFunctions(ScriptVM& machine, Battle& battle)
{
    registerCommonFunctions(machine, battle.common(), battle.random());
    bindPlayerStateFunctions(machine);
    bindPlayerActionFunctions(machine);
    bindBulletFunctions(machine);
}

// A stage gets only the common set and the stage natives.
void registerStageFunctions(ScriptVM& machine, Battle& battle)
{
    registerCommonFunctions(machine, battle.common(), battle.random());
    bindStageFunctions(machine);
}

// A brain draws from its own generator and adds the reader of the bullet manager's nearest-bullet
// report.
void registerBrainFunctions(ScriptVM& machine, Battle& battle, KOVRA_RAND* random)
{
    registerCommonFunctions(machine, battle.common(), random);
    bindBrainFunctions(machine);
    bindBulletReportFunction(machine);
}

} // namespace ab
