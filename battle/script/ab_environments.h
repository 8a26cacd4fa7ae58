#pragma once

class ScriptVM;
struct KOVRA_RAND;

namespace ab {

class Engine;

// The environments of the battle's script actors, each registered into a
// fresh machine before its script runs. Every one starts with the common set
// on the battle's shared generator, except a guide's, which draws from the
// guide's own (`random`); the system and guide environments first bind the
// sprite natives.
void registerSystemFunctions(ScriptVM& machine, Engine& engine);
void registerGuideFunctions(ScriptVM& machine, Engine& engine, KOVRA_RAND* random);
void registerPlayerFunctions(ScriptVM& machine, Engine& engine);
void registerStageFunctions(ScriptVM& machine, Engine& engine);
// A brain's common set draws from the brain's own generator.
void registerBrainFunctions(ScriptVM& machine, Engine& engine, KOVRA_RAND* random);

} // namespace ab
