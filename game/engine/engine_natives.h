#pragma once

#include "game/script/script_object.h"

// The natives that use only the Engine base and the System, shared by the
// screen engine's environment and the battle's system environment. Each
// finds the Engine as the calling machine's owner (ScriptContext::owner,
// stored as an Engine*).

class Engine;
class System;

// The running engine of a native call.
Engine& engineOfScript(HSQUIRRELVM vm);
// The System of the running engine.
System& systemOfScript(HSQUIRRELVM vm);

// Registers the global parameter natives, globalIsNetSync,
// globalGetNetSyncId, globalGetGameVersion and the two prepare natives, in
// that order.
void bindGlobalFunctions(const ScriptObject& root);

// Registered under an environment's own names.
void engineRequestExit(HSQUIRRELVM vm);
void engineResetFrameController(HSQUIRRELVM vm);
void engineInputCustomize(HSQUIRRELVM vm, const SQChar* name);
// The music player's stop and fade-out (a negative length counts as 1).
void engineBgmStop(HSQUIRRELVM vm);
void engineBgmFadeout(HSQUIRRELVM vm, SQInteger milliseconds);
