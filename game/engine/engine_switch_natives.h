#pragma once

#include "game/script/script_object.h"

// Registers globalPrepareNextSimpleEngine and globalPrepareNextAbEngine,
// which choose the engine that runs when the current one ends.
void bindEngineSwitchNatives(ScriptObject& table);
