#pragma once

#include "squirrel/squirrel.h"

namespace ab {

class Player;
struct ParameterRecord;

// For natives that name a player of the battle by index: the player, or null
// after the level-0 index report when the index is not 0 or 1 or names an
// absent player.
Player* scriptPlayerAt(HSQUIRRELVM vm, SQInteger index);
// Parameter `index` of the player; null after the report when it has none.
ParameterRecord* scriptParameterOf(Player& player, SQInteger index);

} // namespace ab
