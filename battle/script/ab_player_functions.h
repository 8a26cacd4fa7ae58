#pragma once

class ScriptVM;

namespace ab {

// The player natives on the player's own state, its motion and controller,
// and the reads of the other player. Indexes are checked (parameters,
// players, definitions), and geometry and animation handles must be the
// calling player's own.
void bindPlayerStateFunctions(ScriptVM& machine);

} // namespace ab
