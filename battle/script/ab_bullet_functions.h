#pragma once

class ScriptVM;

namespace ab {

// The player natives that define bullet types and motions and fire
// bullets. Type and motion handles are the calling player's own.
void bindBulletFunctions(ScriptVM& machine);

// The brain native that reads the bullet manager's nearest-bullet report.
void bindBulletReportFunction(ScriptVM& machine);

} // namespace ab
