/*
 * Finds the running Engine and its System for a native call through the calling machine's script
 * context owner, and registers the shared global natives on a script table.
 */
#include "game/engine/engine_natives.h"

#include "game/engine/engine.h"
#include "game/engine/engine_switch_natives.h"
#include "game/engine/global_parameter_natives.h"
#include "game/engine/global_query_natives.h"
#include "game/script/script_vm.h"

Engine& engineOfScript(HSQUIRRELVM vm)
{
    // The cast is unchecked, so every machine these natives run on must have its Engine stored as
    // the owner.
    return *static_cast<Engine*>(scriptContext(vm).owner);
}

System& systemOfScript(HSQUIRRELVM vm)
{
    return *engineOfScript(vm).system();
}

void bindGlobalFunctions(const ScriptObject& root)
{
    // The table is copied because the bind functions take a non-const reference and root is const.
    ScriptObject table = root;
    bindGlobalParameterNatives(table);
    bindGlobalQueryNatives(table);
    bindEngineSwitchNatives(table);
}
