#pragma once

class ScriptVM;

namespace ab {

// The natives of a brain's machine beyond the common set: its level and
// player, ctrlSetValue on its controller, and read-only looks at both
// players and the stage's move box. The bullet report is bound by the
// bullet natives. Player, parameter and input indexes are checked.
void bindBrainFunctions(ScriptVM& machine);

} // namespace ab
