/*
 * Binds the system script's natives that act on the battle as a whole, and its input and sprite
 * natives. Most are thin wrappers that fetch the calling VM's Battle with battleOf and forward one
 * call; the rest are engine natives bound directly. ctrlGetEvent checks the player index the same
 * way scriptPlayerAt does, and the sprite creators all go through the battle's system sprite
 * manager.
 */
#include "battle/script/ab_system_functions.h"

#include "battle/actor/ab_player.h"
#include "battle/core/ab_battle.h"

#include "game/controller/controller.h"
#include "game/engine/engine_natives.h"
#include "game/script/script_handle.h"
#include "game/script/script_report.h"
#include "game/script/script_vm.h"
#include "game/sprite/sprite_manager.h"
#include "game/sprite/sprite_script.h"

#include <algorithm>

namespace ab {

namespace {

bool systemIsTaskEnable(HSQUIRRELVM vm)
{
    return battleOf(vm).isTaskEnable();
}

void systemSetTaskEnable(HSQUIRRELVM vm, bool enable)
{
    battleOf(vm).setTaskEnable(enable);
}

void systemSetDrawTypeNormal(HSQUIRRELVM vm, bool normal)
{
    battleOf(vm).setDrawTypeNormal(normal);
}

void systemClearRuntimeResources(HSQUIRRELVM vm)
{
    battleOf(vm).clearRuntimeResources();
}

bool systemCtrlGetEvent(HSQUIRRELVM vm, SQInteger playerIndex, SQInteger input)
{
    // An out-of-range index gives false with no lookup; an absent player is reported and also
    // gives false.
    if (!scriptIndexInRange(playerIndex, Battle::PLAYER_COUNT))
        return false;
    const Player* player = battleOf(vm).player(static_cast<size_t>(playerIndex));
    if (!player) {
        scriptReportIndexOutOfRange(playerIndex);
        return false;
    }
    // The script's input code is narrowed to int before it reaches the controller.
    return player->controller()->getEvent(static_cast<int>(input));
}

SpriteImage* systemSpriteCreateImage(HSQUIRRELVM vm, const SQChar* name)
{
    Battle& battle = battleOf(vm);
    // The battle's system directory is passed along with the image name.
    return battle.systemSprites()->createImage(name, battle.systemDirectory());
}

SpriteImage* systemSpriteCreateDynamicImage(HSQUIRRELVM vm, SQInteger width, SQInteger height)
{
    // Negative sizes are clamped to 0, so a width of -5 and a height of 8 ask for a 0 by 8 image.
    return battleOf(vm).systemSprites()->createDynamicImage(std::max<SQInteger>(width, 0),
                                                            std::max<SQInteger>(height, 0));
}

SpriteFont* systemSpriteCreateFont(HSQUIRRELVM vm, SQInteger size)
{
    return battleOf(vm).systemSprites()->createFont(size);
}

SpriteRenderer* systemSpriteCreateRenderer(HSQUIRRELVM vm, SQInteger levels, SQInteger width, SQInteger height)
{
    return battleOf(vm).systemSprites()->createRenderer(static_cast<uint32_t>(levels), width, height);
}

} // namespace

void bindSystemFunctions(ScriptVM& machine)
{
    ScriptObject root = machine.getRootTable();
    // The shared global natives are bound before the system ones, on the same root table.
    bindGlobalFunctions(root);
    root.bindNative(u"systemRequestExit", &engineRequestExit)
        .bindNative(u"systemIsTaskEnable", systemIsTaskEnable)
        .bindNative(u"systemSetTaskEnable", systemSetTaskEnable)
        .bindNative(u"systemSetDrawTypeNormal", systemSetDrawTypeNormal)
        .bindNative(u"systemResetFrameController", &engineResetFrameController)
        .bindNative(u"systemClearRuntimeResources", systemClearRuntimeResources);
}

// ctrlGetEvent here is the system version, which answers for either player by index.
void bindSystemInputFunctions(ScriptVM& machine)
{
    machine.getRootTable()
        .bindNative(u"inputCustomize", &engineInputCustomize)
        .bindNative(u"ctrlGetEvent", systemCtrlGetEvent)
        .bindNative(u"spriteCreateImage", systemSpriteCreateImage)
        .bindNative(u"spriteCreateDynamicImage", systemSpriteCreateDynamicImage)
        .bindNative(u"spriteCreateFont", systemSpriteCreateFont)
        .bindNative(u"spriteCreateRenderer", systemSpriteCreateRenderer)
        .bindNative(u"bgmStop", &engineBgmStop)
        .bindNative(u"bgmFadeout", &engineBgmFadeout);
}

} // namespace ab
