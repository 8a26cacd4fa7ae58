#pragma once

#include "game/engine/ab_engine_setup.h"
#include "game/script/script_object.h"

namespace ab {

// The battle a script's settings table asks for. A missing slot or one of
// another type keeps its default; arrays past PLAYER_COUNT entries are cut;
// a controller takes its device only where the System has one.
EngineSetup readEngineSetup(System& system, const ScriptObject& table);

} // namespace ab
