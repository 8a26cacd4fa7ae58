#pragma once

class ScriptVM;

namespace ab {

// The player natives that act beyond the player's own state: effects on its
// model, attack definitions and the pending attack, and quiescence
// requests. Attack handles name an attack of the calling player only; any
// other non-zero value is a level-0 report.
void bindPlayerActionFunctions(ScriptVM& machine);

} // namespace ab
