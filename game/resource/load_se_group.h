#pragma once

#include "sound/lse_manager.h"

#include <vector>

class System;

// A sound-effect group by a script-relative name: the group "<name>.prp"
// resolved against `directory`, loaded with volume type 1; the handle that
// names none when the renderer has no sound-effect manager or the pack has
// no such file (neither is reported).
LSeGroupHandle loadSeGroup(System& system, const char16_t* name, const char16_t* directory);

// The groups of a list of entries, each a name (resolved against nothing),
// its terminating NUL and a 16-bit volume type, ended by an empty name; in
// list order; a group whose "prp" file the pack lacks names none, as with
// loadSeGroup. Without a sound-effect manager `out` is left as it was.
void loadSeGroupList(System& system, const char16_t* list, std::vector<LSeGroupHandle>& out);
