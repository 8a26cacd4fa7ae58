/*
 * Registers two natives that choose the engine to run after the current one. Each reads its
 * settings from a script table, calls the registered maker for that kind of engine and hands the
 * result to the System as the next engine. When no maker is registered, the run ends fatally
 * instead of leaving no next engine.
 */
#include "game/engine/engine_switch_natives.h"

#include "game/engine/ab_engine_setup_reader.h"
#include "game/engine/engine_natives.h"
#include "game/engine/screen_engine_maker.h"
#include "game/report/game_report.h"
#include "game/system/system.h"

#include <string>

namespace {

void globalPrepareNextSimpleEngine(HSQUIRRELVM vm, ScriptObject table)
{
    System& system = systemOfScript(vm);
    // The directory lives in a local string that lasts across the maker call, since only its
    // pointer is passed.
    const std::u16string directory = table.getString(u"dir");
    const ScreenEngineMaker maker = screenEngineMaker();
    if (!maker)
        gameFatal(u"Error: [%s] no screen engine is registered", "globalPrepareNextSimpleEngine");
    system.setNextEngine(maker(system, directory.c_str()));
}

void globalPrepareNextAbEngine(HSQUIRRELVM vm, ScriptObject table)
{
    System& system = systemOfScript(vm);
    const ab::EngineSetup setup = ab::readEngineSetup(system, table);
    const ab::EngineMaker maker = ab::engineMaker();
    if (!maker)
        gameFatal(u"Error: [%s] no battle engine is registered", "globalPrepareNextAbEngine");
    system.setNextEngine(maker(system, setup));
}

} // namespace

void bindEngineSwitchNatives(ScriptObject& table)
{
    // The bindings are chained on the table that each bindNative call returns.
    table.bindNative(u"globalPrepareNextSimpleEngine", &globalPrepareNextSimpleEngine)
        .bindNative(u"globalPrepareNextAbEngine", &globalPrepareNextAbEngine);
}
