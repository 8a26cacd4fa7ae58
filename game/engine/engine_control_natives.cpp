// The natives that steer the running engine: exit, frame clock, input, music.

#include "game/engine/engine_natives.h"

#include "game/engine/engine.h"
#include "game/input/input_engine.h"
#include "game/system/system.h"

#include "base/kov/kovtimer.h"
#include "sound/bgm_player.h"

void engineRequestExit(HSQUIRRELVM vm)
{
    // The Engine is taken from the machine's owner, the same way as in every other native here.
    engineOfScript(vm).requestExit();
}

void engineResetFrameController(HSQUIRRELVM vm)
{
    // The native does nothing when the engine has no timer.
    if (KOVRA_TIMER* timer = engineOfScript(vm).timer())
        kovTimerReset(timer);
}

void engineInputCustomize(HSQUIRRELVM vm, const SQChar* name)
{
    // The native does nothing when the System has no input engine or the script passes a null
    // name.
    if (InputEngine* input = systemOfScript(vm).input(); input && name)
        input->customize(name);
}

void engineBgmStop(HSQUIRRELVM vm)
{
    // The native does nothing when the System has no music player.
    if (BgmPlayer* music = systemOfScript(vm).music())
        music->stop();
}

void engineBgmFadeout(HSQUIRRELVM vm, SQInteger milliseconds)
{
    // The length reaches fadeOut unchanged, and fadeOut alone decides what a negative length
    // means.
    if (BgmPlayer* music = systemOfScript(vm).music())
        music->fadeOut(milliseconds);
}
