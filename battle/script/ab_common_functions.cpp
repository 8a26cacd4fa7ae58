#include "battle/script/ab_common_functions.h"

#include "battle/core/ab_common_state.h"

#include "game/engine/engine_random.h"
#include "game/script/script_handle.h"
#include "game/script/script_vm.h"

namespace ab {

namespace {

CommonState& commonState(HSQUIRRELVM vm)
{
    return *static_cast<CommonState*>(scriptContext(vm).environment);
}

// The system parameter an index names; null after the level-0 report when it
// names none.
ParameterRecord* systemParameter(HSQUIRRELVM vm, SQInteger index)
{
    ParameterTable& table = commonState(vm).systemParameters;
    if (!scriptIndexInRange(index, table.count()))
        return nullptr;
    return &table[static_cast<size_t>(index)];
}

// Kept for the scripts that call it: reloading is a development aid the game
// does not have.
void commonReload(SQInteger)
{
}

SQFloat commonGetRandomValue(HSQUIRRELVM vm)
{
    return engineRandomValue(scriptContext(vm).random);
}

SQInteger commonGetRandomRange(HSQUIRRELVM vm, SQInteger a, SQInteger b)
{
    return engineRandomRange(scriptContext(vm).random, a, b);
}

void systemPlaySe(HSQUIRRELVM vm, SQInteger index)
{
    const CommonState& state = commonState(vm);
    if (index < 0 || !state.seManager)
        return;
    // A group that did not load has the default handle, which plays nothing.
    state.seManager->Play(state.systemSeGroup, static_cast<uint32_t>(index), nullptr, nullptr);
}

SQInteger systemGetParameterValue(HSQUIRRELVM vm, SQInteger index)
{
    const ParameterRecord* record = systemParameter(vm, index);
    return record ? record->value : 0;
}

void systemSetParameterValue(HSQUIRRELVM vm, SQInteger index, SQInteger value)
{
    if (ParameterRecord* record = systemParameter(vm, index))
        record->store(value);
}

} // namespace

void registerCommonFunctions(ScriptVM& machine, CommonState& state, KOVRA_RAND* random)
{
    machine.bindEnvironment(&state, random);
    machine.getRootTable()
        .bindNative(u"commonReload", commonReload)
        .bindNative(u"commonGetRandomValue", commonGetRandomValue)
        .bindNative(u"commonGetRandomRange", commonGetRandomRange)
        .bindNative(u"systemPlaySe", systemPlaySe)
        .bindNative(u"systemGetParameterValue", systemGetParameterValue)
        .bindNative(u"systemSetParameterValue", systemSetParameterValue);
}

} // namespace ab
