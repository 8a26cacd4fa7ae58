/*
 * Binds the stage script's natives, each of which checks its arguments and writes into the Stage
 * actor of the calling VM, reached through scriptActor<Stage>. Indexed setters drop indexes
 * outside the two start slots, box setters need both corners as Vec3 values, and stageSetShadow
 * reads a settings table with a default for each key. playerGetName is answered from the battle's
 * player directories, since the players are not made yet when this script runs.
 */
#include "battle/script/ab_stage_functions.h"

#include "battle/core/ab_battle.h"
#include "battle/stage/ab_stage.h"

#include "game/engine/engine_natives.h"
#include "game/script/script_handle.h"
#include "game/script/script_report.h"
#include "game/script/script_vec3.h"
#include "game/script/script_vm.h"
#include "game/system/system.h"

#include "sound/bgm_player.h"

#include <string>

namespace ab {

namespace {

// Two start slots, one for each player, matching the Stage's startPosition and startAngle entries
// 0 and 1.
constexpr size_t START_COUNT = 2;

// A Vec3 argument as a point; false after the report for anything else.
bool pointOf(const ScriptObject& value, LVec3& out)
{
    const Vec3* vector = scriptGetVec3(value);
    if (!vector)
        return false;
    out = {vector->x, vector->y, vector->z};
    return true;
}

// A number of the settings table; `fallback` when the key is missing (or
// null). A present value that is not a number reads 0.
float numberOr(const ScriptObject& table, const SQChar* key, float fallback)
{
    return table.has(key) ? table.getFloat(key) : fallback;
}

void stageSetPlayerStartPos(HSQUIRRELVM vm, SQInteger index, SQFloat x, SQFloat y, SQFloat z)
{
    // An index outside the two slots changes nothing on the stage.
    if (scriptIndexInRange(index, START_COUNT))
        scriptActor<Stage>(vm).setPlayerStartPosition(static_cast<size_t>(index), {x, y, z});
}

void stageSetPlayerStartRot(HSQUIRRELVM vm, SQInteger index, SQFloat degrees)
{
    if (scriptIndexInRange(index, START_COUNT))
        scriptActor<Stage>(vm).setPlayerStartAngle(static_cast<size_t>(index), degrees);
}

void stageSetCollMove(HSQUIRRELVM vm, ScriptObject min, ScriptObject max)
{
    LVec3 a{};
    LVec3 b{};
    // Both corners must be Vec3 values or the old box stays; if min fails, max is never looked at.
    if (pointOf(min, a) && pointOf(max, b))
        scriptActor<Stage>(vm).setMoveBox(a, b);
}

void stageSetCollBullet(HSQUIRRELVM vm, ScriptObject min, ScriptObject max)
{
    LVec3 a{};
    LVec3 b{};
    if (pointOf(min, a) && pointOf(max, b))
        scriptActor<Stage>(vm).setBulletBox(a, b);
}

void stageSetLightPos(HSQUIRRELVM vm, SQFloat x, SQFloat y, SQFloat z)
{
    // The direction is stored as given and is not normalised here.
    scriptActor<Stage>(vm).lightDirection = {x, y, z};
}

void stageSetLightColor(HSQUIRRELVM vm, SQFloat r, SQFloat g, SQFloat b)
{
    scriptActor<Stage>(vm).setLightColor(r, g, b);
}

void stageSetLightAmbient(HSQUIRRELVM vm, SQFloat r, SQFloat g, SQFloat b)
{
    scriptActor<Stage>(vm).setAmbientColor(r, g, b);
}

void stageSetFogLinear(HSQUIRRELVM vm, SQFloat start, SQFloat end)
{
    scriptActor<Stage>(vm).setFogLinear(start, end);
}

// The range and colour stay for a later stageSetFogLinear.
void stageSetFogDisable(HSQUIRRELVM vm)
{
    scriptActor<Stage>(vm).fogEnabled = false;
}

void stageSetFogColor(HSQUIRRELVM vm, SQFloat r, SQFloat g, SQFloat b)
{
    scriptActor<Stage>(vm).setFogColor(r, g, b);
}

void stageSetShadow(HSQUIRRELVM vm, ScriptObject settings)
{
    Stage& stage = scriptActor<Stage>(vm);
    const std::u16string name = settings.getString(u"texName");
    // Left and top default to 0 and right and bottom to 1, so a table without coordinates maps the
    // whole texture.
    stage.setShadowTexture(name.c_str(), numberOr(settings, u"texLeft", 0.0f), numberOr(settings, u"texTop", 0.0f),
                           numberOr(settings, u"texRight", 1.0f), numberOr(settings, u"texBottom", 1.0f));
    // Each missing colour channel defaults to 1.
    stage.setShadowColor(numberOr(settings, u"colRed", 1.0f), numberOr(settings, u"colGreen", 1.0f),
                         numberOr(settings, u"colBlue", 1.0f), numberOr(settings, u"colAlpha", 1.0f));
    stage.shadowOffset = numberOr(settings, u"offset", 0.0f);
    // With scaleRate 0, the shadow size does not change with height.
    stage.shadowScaleBase = numberOr(settings, u"scaleBase", 1.0f);
    stage.shadowScaleRate = numberOr(settings, u"scaleRate", 0.0f);
    stage.shadowScaleCut = numberOr(settings, u"scaleCut", 1.0f);
}

void bgmPlay(HSQUIRRELVM vm, const SQChar* first, const SQChar* loop, bool repeat)
{
    // Music plays only when the system has a music player; the stage's directory is passed along
    // with the two track names.
    if (BgmPlayer* music = battleOf(vm).system()->music())
        music->play(scriptActor<Stage>(vm).directory, first, loop, repeat);
}

// The stage script runs before the players are made, so a name is the
// settings': the player counts when it and every player before it have a
// directory, as the battle makes players up to the first one without.
const SQChar* playerGetName(HSQUIRRELVM vm, SQInteger playerIndex)
{
    if (!scriptIndexInRange(playerIndex, Battle::PLAYER_COUNT))
        return u"";
    const Battle& battle = battleOf(vm);
    // Index 1 needs directories for both 0 and 1: if player 0 has none, index 1 is reported even
    // when its own directory is set.
    for (size_t i = 0; i <= static_cast<size_t>(playerIndex); ++i) {
        if (!battle.playerDirectory(i)) {
            scriptReportIndexOutOfRange(playerIndex);
            return u"";
        }
    }
    return battle.playerDirectory(static_cast<size_t>(playerIndex));
}

} // namespace

// bgmStop is bound to the engine's shared native rather than a stage one.
void bindStageFunctions(ScriptVM& machine)
{
    machine.getRootTable()
        .bindNative(u"stageSetPlayerStartPos", stageSetPlayerStartPos)
        .bindNative(u"stageSetPlayerStartRot", stageSetPlayerStartRot)
        .bindNative(u"stageSetCollMove", stageSetCollMove)
        .bindNative(u"stageSetCollBullet", stageSetCollBullet)
        .bindNative(u"stageSetLightPos", stageSetLightPos)
        .bindNative(u"stageSetLightColor", stageSetLightColor)
        .bindNative(u"stageSetLightAmbient", stageSetLightAmbient)
        .bindNative(u"stageSetFogLinear", stageSetFogLinear)
        .bindNative(u"stageSetFogDisable", stageSetFogDisable)
        .bindNative(u"stageSetFogColor", stageSetFogColor)
        .bindNative(u"stageSetShadow", stageSetShadow)
        .bindNative(u"bgmPlay", bgmPlay)
        .bindNative(u"bgmStop", &engineBgmStop)
        .bindNative(u"playerGetName", playerGetName);
}

} // namespace ab
