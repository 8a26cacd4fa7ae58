#pragma once

#include "game/script/script_object.h"

// Registers the natives that size, read and write the System's integer and
// string parameters.
void bindGlobalParameterNatives(ScriptObject& table);
