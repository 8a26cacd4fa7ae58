#include "battle/script/ab_player_action_functions.h"

#include "battle/actor/ab_player.h"
#include "battle/core/ab_battle.h"
#include "battle/script/ab_notify_lists.h"
#include "battle/script/ab_rotation_text.h"

#include "game/script/script_handle.h"
#include "game/script/script_report.h"
#include "game/script/script_vec3.h"
#include "game/script/script_vm.h"

#include <string>
#include <utility>

namespace ab {

namespace {

constexpr LQuat IDENTITY{0.0f, 0.0f, 0.0f, 1.0f};

// An attack's handle names its place in its owner's list, where the combat
// state counts attacks from 1 and 0 is none.
SQInteger attackHandle(const Player& player, int32_t number)
{
    return number == 0 ? 0
                       : ScriptDefinitionHandle::make(ScriptHandleKind::attack, static_cast<uint32_t>(player.index),
                                                      static_cast<size_t>(number) - 1);
}

// The attack number a handle names, 0 for 0; a level-0 report and 0 for a
// handle that names no attack of this player.
int32_t attackNumber(const Player& player, SQInteger handle)
{
    if (handle == 0)
        return 0;
    const int64_t place = ScriptDefinitionHandle::find(handle, ScriptHandleKind::attack,
                                                       static_cast<uint32_t>(player.index), player.combat.attacks.size());
    return place < 0 ? 0 : static_cast<int32_t>(place + 1);
}

// A Vec3 slot of a definition table in world units, or `fallback` when the
// table has none.
LVec3 vectorOr(const ScriptObject& table, const SQChar* key, const LVec3& fallback)
{
    if (!table.has(key))
        return fallback;
    const Vec3* vector = scriptGetVec3(table.get(key));
    return vector ? LVec3{vector->x, vector->y, vector->z} : fallback;
}

// "rot", else the product of the "rots" in order (each later one applied
// after the ones before it), else none.
LQuat effectRotation(const ScriptObject& table)
{
    if (table.has(u"rot")) {
        const std::u16string text = table.getString(u"rot");
        return rotationOfText(readRotationText(text.c_str()), AxisScaling::divide);
    }
    if (!table.has(u"rots"))
        return IDENTITY;
    const ScriptObject list = table.get(u"rots");
    LQuat rotation = IDENTITY;
    const SQInteger count = list.getSize();
    for (SQInteger k = 0; k < count; ++k) {
        const std::u16string text = list.getStringAt(k);
        const LQuat step = rotationOfText(readRotationText(text.c_str()), AxisScaling::reciprocal);
        l3dQuatMultiply(rotation, step, rotation);
    }
    return rotation;
}

void playerShowEffect(HSQUIRRELVM vm, SQInteger index, ScriptObject table)
{
    const bool systemEffects = table.getBool(u"system");
    const int32_t life = table.has(u"life") ? table.getInteger(u"life") : -1;
    const Vec3i position = vec3ToFixed(vectorOr(table, u"pos", {0.0f, 0.0f, 0.0f}));
    const LQuat rotation = effectRotation(table);
    const LVec3 scale = vectorOr(table, u"scale", {1.0f, 1.0f, 1.0f});
    scriptActor<Player>(vm).playEffect(position, static_cast<uint32_t>(index), systemEffects, life, rotation, scale);
}

SQInteger playerDefineAttack(HSQUIRRELVM vm, ScriptObject table)
{
    Player& player = scriptActor<Player>(vm);
    // A reader error leaves through the report with the lists freed and the
    // player's attacks unchanged.
    HitLists lists;
    readNotifyLists(lists, table, false);
    if (player.combat.attacks.size() >= ScriptDefinitionHandle::maxCount) {
        scriptReportIndexOutOfRange(static_cast<int64_t>(player.combat.attacks.size()));
        return 0;
    }
    return attackHandle(player, player.combat.addAttack(std::move(lists)));
}

SQInteger playerGetAttackDefine(HSQUIRRELVM vm)
{
    const Player& player = scriptActor<Player>(vm);
    return attackHandle(player, player.combat.pendingAttack);
}

void playerSetAttackDefine(HSQUIRRELVM vm, SQInteger handle)
{
    Player& player = scriptActor<Player>(vm);
    player.combat.pendingAttack = attackNumber(player, handle);
}

void playerClearAttackDefine(HSQUIRRELVM vm)
{
    scriptActor<Player>(vm).combat.pendingAttack = 0;
}

void systemRequestQuiescenceMode(HSQUIRRELVM vm, SQInteger frames)
{
    battleOf(vm).requestQuiescence(scriptActor<Player>(vm).index, frames);
}

bool systemIsQuiesceneceOwner(HSQUIRRELVM vm)
{
    return battleOf(vm).isQuiescenceOwner(scriptActor<Player>(vm).index);
}

} // namespace

void bindPlayerActionFunctions(ScriptVM& machine)
{
    machine.getRootTable()
        .bindNative(u"playerShowEffect", playerShowEffect)
        .bindNative(u"playerDefineAttack", playerDefineAttack)
        .bindNative(u"playerGetAttackDefine", playerGetAttackDefine)
        .bindNative(u"playerSetAttackDefine", playerSetAttackDefine)
        .bindNative(u"playerClearAttackDefine", playerClearAttackDefine)
        .bindNative(u"systemRequestQuiescenceMode", systemRequestQuiescenceMode)
        .bindNative(u"systemIsQuiesceneceOwner", systemIsQuiesceneceOwner);
}

} // namespace ab
