#pragma once

class ScriptVM;

namespace ab {

// The system environment's natives on the battle's parameter tables: the
// size and bounds of the system table, the player definitions (used by
// players started afterwards) and a player's value.
void bindSystemParameterFunctions(ScriptVM& machine);

} // namespace ab
