/*
 * Resolves script player and parameter indexes to battle objects and provides the readers for a
 * player's name, parameter value, body cylinder, position, facing and damage target. Each reader
 * goes through scriptPlayerAt first and returns an empty value (a null object, 0 or an empty
 * string) when no player comes back. Fixed-point fields are converted to floats on the way out.
 */
#include "battle/script/ab_script_players.h"

#include "battle/actor/ab_player.h"
#include "battle/core/ab_battle.h"

#include "game/script/script_handle.h"
#include "game/script/script_report.h"
#include "game/script/script_vec3.h"

namespace ab {

Player* scriptPlayerAt(HSQUIRRELVM vm, SQInteger index)
{
    // The range check is the first gate; only an in-range index that names an absent player is
    // reported here.
    if (!scriptIndexInRange(index, Battle::PLAYER_COUNT))
        return nullptr;
    Player* player = battleOf(vm).player(static_cast<size_t>(index));
    if (!player)
        scriptReportIndexOutOfRange(index);
    return player;
}

ParameterRecord* scriptParameterOf(Player& player, SQInteger index)
{
    ParameterTable& table = player.combat.parameters;
    // The bound is this player's own table count, not a shared one.
    if (!scriptIndexInRange(index, table.count()))
        return nullptr;
    return &table[static_cast<size_t>(index)];
}

namespace player_readers {

namespace {

ScriptObject vec3OfUnits(HSQUIRRELVM vm, const Vec3i& value)
{
    return scriptNewVec3(vm, fixedToFloat(value.x), fixedToFloat(value.y), fixedToFloat(value.z));
}

} // namespace

const SQChar* playerGetName(HSQUIRRELVM vm, SQInteger playerIndex)
{
    const Player* player = scriptPlayerAt(vm, playerIndex);
    // A present player without a directory also gives the empty string.
    return player && player->directory ? player->directory : u"";
}

SQInteger playerGetParameterValue(HSQUIRRELVM vm, SQInteger playerIndex, SQInteger index)
{
    Player* player = scriptPlayerAt(vm, playerIndex);
    // The parameter index is looked at only when the player exists.
    const ParameterRecord* record = player ? scriptParameterOf(*player, index) : nullptr;
    return record ? record->value : 0;
}

ScriptObject playerGetCollMove(HSQUIRRELVM vm, SQInteger playerIndex)
{
    const Player* player = scriptPlayerAt(vm, playerIndex);
    // A missing player gives a null object rather than an empty table.
    if (!player)
        return ScriptObject(vm);
    const ScriptObject table = ScriptObject::newTable(vm);
    table.setFloat(u"radius", fixedToFloat(player->body.radius));
    table.setFloat(u"top", fixedToFloat(player->body.top));
    table.setFloat(u"bottom", fixedToFloat(player->body.bottom));
    return table;
}

ScriptObject playerGetPos(HSQUIRRELVM vm, SQInteger playerIndex)
{
    const Player* player = scriptPlayerAt(vm, playerIndex);
    return player ? vec3OfUnits(vm, player->position) : ScriptObject(vm);
}

SQFloat playerGetRot(HSQUIRRELVM vm, SQInteger playerIndex)
{
    const Player* player = scriptPlayerAt(vm, playerIndex);
    return player ? angleToDegrees(player->rotationAngle) : 0.0f;
}

ScriptObject playerGetDamageTarget(HSQUIRRELVM vm, SQInteger playerIndex)
{
    const Player* player = scriptPlayerAt(vm, playerIndex);
    return player ? vec3OfUnits(vm, player->damageTarget) : ScriptObject(vm);
}

} // namespace player_readers

} // namespace ab
