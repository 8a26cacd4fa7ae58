#pragma once

class ScriptVM;

namespace ab {

// The system natives that define the kinds of scoretips:
// systemSetScoretipDefineCount and systemDefineScoretip. A kind index
// outside the table, or a count beyond the manager's limits, is a level-0
// report.
void bindScoretipFunctions(ScriptVM& machine);

} // namespace ab
