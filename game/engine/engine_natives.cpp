#include "game/engine/engine_natives.h"

#include "game/config/config.h"
#include "game/engine/ab_engine_setup.h"
#include "game/engine/engine.h"
#include "game/input/input_engine.h"
#include "game/net/net.h"
#include "game/report/game_report.h"
#include "game/script/script_report.h"
#include "game/script/script_vm.h"
#include "game/simple/simple_engine.h"
#include "game/system/system.h"

#include "base/kov/kovtimer.h"
#include "sound/bgm_player.h"

#include <optional>
#include <string>
#include <vector>

namespace {

System& systemOf(HSQUIRRELVM vm)
{
    return *engineOfScript(vm).system();
}

// The parameter an index names, or null (reported) when it is outside.
template <typename T>
T* parameter(std::vector<T>& values, SQInteger index)
{
    if (index < 0 || static_cast<size_t>(index) >= values.size()) {
        scriptReportIndexOutOfRange(index);
        return nullptr;
    }
    return &values[static_cast<size_t>(index)];
}

// More parameters than a game keeps in its parameter file: a count above
// this is a script's mistake, and every entry is written out at exit.
constexpr SQInteger kMaxParameterCount = 4096;

// The count a script asks for (a negative one is 0); above the cap, reported
// and nothing.
std::optional<uint32_t> countOf(SQInteger n)
{
    if (n > kMaxParameterCount) {
        scriptReportIndexOutOfRange(n);
        return std::nullopt;
    }
    return n < 0 ? 0 : static_cast<uint32_t>(n);
}

SQInteger globalGetIntegerParameterCount(HSQUIRRELVM vm)
{
    return static_cast<SQInteger>(systemOf(vm).integerParameters().size());
}

void globalSetIntegerParameterCount(HSQUIRRELVM vm, SQInteger n)
{
    if (const std::optional<uint32_t> count = countOf(n))
        systemOf(vm).resizeIntegerParameters(*count);
}

SQInteger globalGetIntegerParameterValue(HSQUIRRELVM vm, SQInteger index)
{
    const int32_t* value = parameter(systemOf(vm).integerParameters(), index);
    return value ? *value : 0;
}

void globalSetIntegerParameterValue(HSQUIRRELVM vm, SQInteger index, SQInteger value)
{
    if (int32_t* slot = parameter(systemOf(vm).integerParameters(), index))
        *slot = value;
}

void globalSetIntegerParameterFlag(HSQUIRRELVM vm, SQInteger index, SQInteger bits)
{
    if (int32_t* slot = parameter(systemOf(vm).integerParameters(), index))
        *slot |= bits;
}

void globalUnsetIntegerParameterFlag(HSQUIRRELVM vm, SQInteger index, SQInteger bits)
{
    if (int32_t* slot = parameter(systemOf(vm).integerParameters(), index))
        *slot &= ~bits;
}

void globalSetStringParameterCount(HSQUIRRELVM vm, SQInteger n)
{
    if (const std::optional<uint32_t> count = countOf(n))
        systemOf(vm).resizeStringParameters(*count);
}

std::u16string globalGetStringParameterValue(HSQUIRRELVM vm, SQInteger index)
{
    const std::u16string* value = parameter(systemOf(vm).stringParameters(), index);
    return value ? *value : std::u16string();
}

void globalSetStringParameterValue(HSQUIRRELVM vm, SQInteger index, const SQChar* text)
{
    if (std::u16string* slot = parameter(systemOf(vm).stringParameters(), index))
        *slot = text ? text : u"";
}

bool globalIsNetSync(HSQUIRRELVM vm)
{
    return systemOf(vm).net() != nullptr;
}

SQInteger globalGetNetSyncId(HSQUIRRELVM vm)
{
    Net* net = systemOf(vm).net();
    return net ? net->getSyncId() : -1;
}

SQInteger globalGetGameVersion(HSQUIRRELVM vm)
{
    return static_cast<SQInteger>(systemOf(vm).config()->version);
}

// The text of a string value; empty for any other value.
std::u16string textOf(const ScriptObject& value)
{
    if (value.type() != OT_STRING)
        return {};
    HSQUIRRELVM vm = value.vm();
    const SQInteger top = sq_gettop(vm);
    scriptPushObject(vm, value);
    const SQChar* text = u"";
    sq_getstring(vm, -1, &text);
    std::u16string out = text;
    sq_settop(vm, top);
    return out;
}

// A string slot of the table, empty when missing or not a string.
std::u16string stringSlot(const ScriptObject& table, const SQChar* name)
{
    return textOf(table.get(name));
}

bool isTrue(const ScriptObject& value)
{
    return value.type() == OT_BOOL && value.handle()._unVal.nInteger != 0;
}

// The elements of an array slot, at most `limit`; none when the slot is not
// an array.
std::vector<ScriptObject> arraySlot(const ScriptObject& table, const SQChar* name, size_t limit)
{
    std::vector<ScriptObject> elements;
    const ScriptObject array = table.get(name);
    if (array.type() != OT_ARRAY)
        return elements;
    HSQUIRRELVM vm = array.vm();
    const SQInteger top = sq_gettop(vm);
    scriptPushObject(vm, array);
    const SQInteger size = sq_getsize(vm, -1);
    for (SQInteger i = 0; i < size && elements.size() < limit; ++i) {
        sq_pushinteger(vm, i);
        if (SQ_SUCCEEDED(sq_get(vm, -2))) {
            elements.push_back(ScriptObject::fromStackTop(vm));
            sq_pop(vm, 1);
        }
    }
    sq_settop(vm, top);
    return elements;
}

void globalPrepareNextSimpleEngine(HSQUIRRELVM vm, ScriptObject table)
{
    System& system = systemOf(vm);
    const std::u16string directory = stringSlot(table, u"dir");
    auto* next = new simple::Engine();
    next->init(&system, directory.c_str());
    system.setNextEngine(next);
}

void globalPrepareNextAbEngine(HSQUIRRELVM vm, ScriptObject table)
{
    System& system = systemOf(vm);
    ab::EngineSetup setup;
    setup.system = stringSlot(table, u"system");
    setup.se = stringSlot(table, u"se");
    setup.stage = stringSlot(table, u"stage");
    const std::vector<ScriptObject> players = arraySlot(table, u"players", ab::EngineSetup::PLAYER_COUNT);
    for (size_t i = 0; i < players.size(); ++i)
        setup.players[i] = textOf(players[i]);
    const std::vector<ScriptObject> controllers = arraySlot(table, u"controllers", ab::EngineSetup::PLAYER_COUNT);
    for (size_t i = 0; i < controllers.size(); ++i) {
        const ScriptObject& entry = controllers[i];
        if (entry.type() != OT_TABLE)
            continue;
        ab::EngineSetup::Controller& controller = setup.controllers[i];
        if (isTrue(entry.get(u"device")) && system.tracker(static_cast<uint32_t>(i)))
            controller.deviceSlot = static_cast<int32_t>(i);
        if (entry.has(u"brain"))
            controller.brain = stringSlot(entry, u"brain");
        controller.brainLevel = entry.getInteger(u"brainLevel");
    }
    const std::vector<ScriptObject> targets = arraySlot(table, u"drawTargets", ab::EngineSetup::PLAYER_COUNT);
    for (size_t i = 0; i < targets.size(); ++i)
        setup.drawTargets[i] = isTrue(targets[i]);
    setup.inputHistorySave = stringSlot(table, u"inputHistorySave");
    setup.inputHistoryReplay = stringSlot(table, u"inputHistoryReplay");
    setup.drawSave = stringSlot(table, u"drawSave");
    setup.drawSaveSpan = table.getInteger(u"drawSaveSpan");

    const ab::EngineMaker maker = ab::engineMaker();
    if (!maker)
        gameFatal(u"Error: [%s] no battle engine is registered", "globalPrepareNextAbEngine");
    system.setNextEngine(maker(system, setup));
}

} // namespace

Engine& engineOfScript(HSQUIRRELVM vm)
{
    return *static_cast<Engine*>(scriptContext(vm).owner);
}

void bindGlobalFunctions(const ScriptObject& root)
{
    ScriptObject table = root;
    table.bindNative(u"globalGetIntegerParameterCount", &globalGetIntegerParameterCount)
        .bindNative(u"globalSetIntegerParameterCount", &globalSetIntegerParameterCount)
        .bindNative(u"globalGetIntegerParameterValue", &globalGetIntegerParameterValue)
        .bindNative(u"globalSetIntegerParameterValue", &globalSetIntegerParameterValue)
        .bindNative(u"globalSetIntegerParameterFlag", &globalSetIntegerParameterFlag)
        .bindNative(u"globalUnsetIntegerParameterFlag", &globalUnsetIntegerParameterFlag)
        .bindNative(u"globalSetStringParameterCount", &globalSetStringParameterCount)
        .bindNative(u"globalGetStringParameterValue", &globalGetStringParameterValue)
        .bindNative(u"globalSetStringParameterValue", &globalSetStringParameterValue)
        .bindNative(u"globalIsNetSync", &globalIsNetSync)
        .bindNative(u"globalGetNetSyncId", &globalGetNetSyncId)
        .bindNative(u"globalGetGameVersion", &globalGetGameVersion)
        .bindNative(u"globalPrepareNextSimpleEngine", &globalPrepareNextSimpleEngine)
        .bindNative(u"globalPrepareNextAbEngine", &globalPrepareNextAbEngine);
}

void engineRequestExit(HSQUIRRELVM vm)
{
    engineOfScript(vm).requestExit();
}

void engineResetFrameController(HSQUIRRELVM vm)
{
    if (KOVRA_TIMER* timer = engineOfScript(vm).timer())
        kovTimerReset(timer);
}

void engineInputCustomize(HSQUIRRELVM vm, const SQChar* name)
{
    if (InputEngine* input = systemOf(vm).input(); input && name)
        input->customize(name);
}

void engineBgmStop(HSQUIRRELVM vm)
{
    if (BgmPlayer* music = systemOf(vm).music())
        music->stop();
}

void engineBgmFadeout(HSQUIRRELVM vm, SQInteger milliseconds)
{
    if (BgmPlayer* music = systemOf(vm).music())
        music->fadeOut(milliseconds);
}
