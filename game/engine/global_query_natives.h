#pragma once

#include "game/script/script_object.h"

// Registers globalIsNetSync, globalGetNetSyncId and globalGetGameVersion.
void bindGlobalQueryNatives(ScriptObject& table);
