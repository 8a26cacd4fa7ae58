#pragma once

#include "battle/rules/ab_pair_list.h"

#include "squirrel/squirrel.h"

class ScriptObject;

namespace ab {

// Reads the hit lists of a definition table: "notifyPlayers" into the notify
// list and "eraseScoretips" into the erase list, each an array of values
// taken two by two (an odd last one is ignored; an erase count below 1
// becomes 0). A missing or null key gives a list holding only the
// terminator, or with `noDefault` an absent list. A value without a size
// (not an array) is a level-0 report.
void readNotifyLists(HitLists& lists, const ScriptObject& table, bool noDefault);

// One list of pairs under `key`, read like the notify list.
PairList readPairList(const ScriptObject& table, const SQChar* key, bool noDefault);

} // namespace ab
