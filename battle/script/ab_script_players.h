#pragma once

#include "game/script/script_object.h"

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

// The natives that read a player named by index, the same in every
// environment that watches the battle (brains, cameras, guides). Each gives
// null (0, "") after the report for a player that does not exist.
namespace player_readers {
const SQChar* playerGetName(HSQUIRRELVM vm, SQInteger playerIndex);
SQInteger playerGetParameterValue(HSQUIRRELVM vm, SQInteger playerIndex, SQInteger index);
// The body cylinder: a table of "radius", "top" and "bottom".
ScriptObject playerGetCollMove(HSQUIRRELVM vm, SQInteger playerIndex);
ScriptObject playerGetPos(HSQUIRRELVM vm, SQInteger playerIndex);
SQFloat playerGetRot(HSQUIRRELVM vm, SQInteger playerIndex);
ScriptObject playerGetDamageTarget(HSQUIRRELVM vm, SQInteger playerIndex);
} // namespace player_readers

} // namespace ab
