#include "battle/script/ab_script_players.h"

#include "battle/actor/ab_player.h"
#include "battle/engine/ab_engine.h"

#include "game/script/script_handle.h"
#include "game/script/script_report.h"

namespace ab {

Player* scriptPlayerAt(HSQUIRRELVM vm, SQInteger index)
{
    if (!scriptIndexInRange(index, Engine::PLAYER_COUNT))
        return nullptr;
    Player* player = engineOf(vm).player(static_cast<size_t>(index));
    if (!player)
        scriptReportIndexOutOfRange(index);
    return player;
}

ParameterRecord* scriptParameterOf(Player& player, SQInteger index)
{
    ParameterTable& table = player.combat.parameters;
    if (!scriptIndexInRange(index, table.count()))
        return nullptr;
    return &table[static_cast<size_t>(index)];
}

} // namespace ab
