#pragma once

#include "battle/rules/ab_parameters.h"

#include "sound/lse_manager.h"

namespace ab {

// What the natives every battle machine registers act on: the battle's
// system parameters and its system sound-effect group ("systemCommon"). The
// battle engine owns one and binds every machine of the battle to it.
struct CommonState {
    ParameterTable systemParameters;
    // The renderer's sound-effect manager; null when there is none.
    LSeManager* seManager = nullptr;
    // The default handle when the group did not load.
    LSeGroupHandle systemSeGroup;
};

} // namespace ab
