#pragma once

struct KOVRA_RAND;
class ScriptVM;

namespace ab {

struct CommonState;

// Registers the natives that every battle environment starts with, in this
// order: commonReload, commonGetRandomValue, commonGetRandomRange,
// systemPlaySe, systemGetParameterValue, systemSetParameterValue. Binds the
// machine to the battle's common state and to the generator its random
// natives draw from; both must outlive the machine.
void registerCommonFunctions(ScriptVM& machine, CommonState& state, KOVRA_RAND* random);

} // namespace ab
