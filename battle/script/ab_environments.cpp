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

void registerSystemFunctions(ScriptVM& machine, Battle& engine)
{
    bindSpriteFunctions(machine);
    registerCommonFunctions(machine, engine.common(), engine.random());
    bindSystemFunctions(machine);
    bindScoretipFunctions(machine);
    bindSystemParameterFunctions(machine);
    bindSystemInputFunctions(machine);
}

void registerGuideFunctions(ScriptVM& machine, Battle& engine, KOVRA_RAND* random)
{
    bindSpriteFunctions(machine);
    registerCommonFunctions(machine, engine.common(), random);
    bindGuideFunctions(machine);
}

void registerPlayerFunctions(ScriptVM& machine, Battle& engine)
{
    registerCommonFunctions(machine, engine.common(), engine.random());
    bindPlayerStateFunctions(machine);
    bindPlayerActionFunctions(machine);
    bindBulletFunctions(machine);
}

void registerStageFunctions(ScriptVM& machine, Battle& engine)
{
    registerCommonFunctions(machine, engine.common(), engine.random());
    bindStageFunctions(machine);
}

void registerBrainFunctions(ScriptVM& machine, Battle& engine, KOVRA_RAND* random)
{
    registerCommonFunctions(machine, engine.common(), random);
    bindBrainFunctions(machine);
    bindBulletReportFunction(machine);
}

} // namespace ab
