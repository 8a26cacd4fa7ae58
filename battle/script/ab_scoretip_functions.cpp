/*
 * Binds the two system natives that size the battle's table of scoretip kinds and fill one kind
 * from a script table. systemDefineScoretip reads the table into a ScoretipDefineArgs, with
 * readSteps adding the three step tables, checks the count, then hands the args to
 * ScoretipManager::define. The kind count has to be set first, since the index is checked against
 * it.
 */
#include "battle/script/ab_scoretip_functions.h"

#include "battle/core/ab_battle.h"
#include "battle/scoretip/ab_scoretip_manager.h"
#include "battle/script/ab_notify_lists.h"

#include "game/script/script_handle.h"
#include "game/script/script_report.h"
#include "game/script/script_vm.h"

#include <string>

namespace ab {

namespace {

void systemSetScoretipDefineCount(HSQUIRRELVM vm, SQInteger count)
{
    // A resize the manager refuses is reported with the requested count.
    if (!battleOf(vm).scoretips().resize(count))
        scriptReportIndexOutOfRange(count);
}

// The scatter step, the wait and the homing speed, each from its own table;
// a missing one leaves its values 0.
void readSteps(const ScriptObject& table, ScoretipDefineArgs& args)
{
    const ScriptObject scatter = table.get(u"step0");
    if (!scatter.isNull()) {
        args.step0Span = scatter.getInteger(u"span");
        args.step0Speed = scatter.getFloat(u"speed");
        args.yMin = scatter.getFloat(u"yMin");
        args.yMax = scatter.getFloat(u"yMax");
    }
    const ScriptObject wait = table.get(u"step1");
    if (!wait.isNull())
        args.step1Span = wait.getInteger(u"span");
    const ScriptObject homing = table.get(u"step2");
    if (!homing.isNull())
        args.step2Speed = homing.getFloat(u"speed");
}

void systemDefineScoretip(HSQUIRRELVM vm, SQInteger index, ScriptObject table)
{
    ScoretipManager& scoretips = battleOf(vm).scoretips();
    if (!scriptIndexInRange(index, scoretips.kindCount()))
        return;
    // The string stays local because args.geometryName points into it; it and notify must outlive
    // the define call.
    const std::u16string geometryName = table.getString(u"geometryName");
    // Read without a default: a kind without the key changes nothing.
    const PairList notify = readPairList(table, u"notifyPlayers", true);
    ScoretipDefineArgs args;
    args.geometryName = geometryName.c_str();
    args.count = table.getInteger(u"count");
    // An empty list passes null rather than a pointer to nothing.
    args.notifyPlayers = notify.entries.empty() ? nullptr : &notify;
    readSteps(table, args);
    // The count is checked only after everything is read; a count that is too large defines
    // nothing.
    if (args.count > ScoretipManager::MAX_POOL) {
        scriptReportIndexOutOfRange(args.count);
        return;
    }
    scoretips.define(static_cast<size_t>(index), args);
}

} // namespace

void bindScoretipFunctions(ScriptVM& machine)
{
    machine.getRootTable()
        .bindNative(u"systemSetScoretipDefineCount", systemSetScoretipDefineCount)
        .bindNative(u"systemDefineScoretip", systemDefineScoretip);
}

} // namespace ab
