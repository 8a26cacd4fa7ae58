/*
 * Binds the system natives that size and define the battle's system parameter table and the player
 * parameter definitions, plus the shared reader of a player's value. Counts and bounds arrive as
 * script integers and are saturated to int32 before they reach the tables. A definition is written
 * only for an index below the current count, so the counts must be set first.
 */
#include "battle/script/ab_system_parameter_functions.h"

#include "battle/actor/ab_player.h"
#include "battle/core/ab_battle.h"
#include "battle/script/ab_script_players.h"

#include "game/script/script_handle.h"
#include "game/script/script_report.h"
#include "game/script/script_vm.h"

namespace ab {

namespace {

// A count above the largest table is refused with the index report.
void growTo(SQInteger count, bool grown)
{
    // The report carries the count as the script passed it, before saturation.
    if (!grown)
        scriptReportIndexOutOfRange(count);
}

void systemSetParameterCount(HSQUIRRELVM vm, SQInteger count)
{
    // A count beyond the int32 range, such as 2^40, reaches grow as the largest int32.
    growTo(count, battleOf(vm).systemParameters().grow(saturateToInt32(count)));
}

void systemSetParameterDefine(HSQUIRRELVM vm, SQInteger index, SQInteger min, SQInteger max, SQInteger flags)
{
    ParameterTable& table = battleOf(vm).systemParameters();
    if (scriptIndexInRange(index, table.count()))
        table.define(static_cast<size_t>(index), saturateToInt32(min), saturateToInt32(max), saturateToInt32(flags));
}

void playerSetParameterCount(HSQUIRRELVM vm, SQInteger count)
{
    growTo(count, growParameterList(battleOf(vm).playerParameterDefines(), saturateToInt32(count)));
}

void playerSetParameterDefine(HSQUIRRELVM vm, SQInteger index, SQInteger initial, SQInteger min, SQInteger max,
                              SQInteger flags)
{
    std::vector<ParameterDefine>& defines = battleOf(vm).playerParameterDefines();
    // An out-of-range index leaves every definition as it was.
    if (scriptIndexInRange(index, defines.size()))
        defines[static_cast<size_t>(index)] = {saturateToInt32(initial), saturateToInt32(min), saturateToInt32(max),
                                               saturateToInt32(flags)};
}

} // namespace

void bindSystemParameterFunctions(ScriptVM& machine)
{
    machine.getRootTable()
        .bindNative(u"systemSetParameterCount", systemSetParameterCount)
        .bindNative(u"systemSetParameterDefine", systemSetParameterDefine)
        .bindNative(u"playerSetParameterCount", playerSetParameterCount)
        .bindNative(u"playerSetParameterDefine", playerSetParameterDefine)
        .bindNative(u"playerGetParameterValue", player_readers::playerGetParameterValue);
}

} // namespace ab
