#pragma once

class ScriptVM;

namespace ab {

// The stage script's natives: where the players start and which way they
// face, the boxes of players and bullets, light, fog, the players' shadows,
// the stage music and the players' names. Each writes the stage record the
// battle reads later; none acts at once on anything else.
void bindStageFunctions(ScriptVM& machine);

} // namespace ab
