/*
 * Natives of a guide script. They read the battle's views, players and parameter bounds; project
 * world points into a camera's screen; create sprites on the guide's own layer; query controllers;
 * and drive the music player. Each native finds the battle through battleOf(vm) or the guide
 * through scriptActor<Guide>. Index arguments are checked against Battle::PLAYER_COUNT or the
 * define count, and a bad index gives a neutral answer such as NO_PLAYER, 0, false or a null
 * object. bindGuideFunctions registers them all in the machine's root table.
 */
#include "battle/script/ab_guide_functions.h"

#include "battle/actor/ab_player.h"
#include "battle/camera/ab_camera.h"
#include "battle/core/ab_battle.h"
#include "battle/engine/ab_guide.h"
#include "battle/script/ab_script_players.h"

#include "game/controller/controller.h"
#include "game/engine/engine_natives.h"
#include "game/net/net.h"
#include "game/script/script_handle.h"
#include "game/script/script_report.h"
#include "game/script/script_vec3.h"
#include "game/script/script_vm.h"
#include "game/sprite/sprite_manager.h"
#include "game/sprite/sprite_script.h"
#include "game/system/system.h"

#include "base/kov/kovtimer.h"
#include "sound/bgm_player.h"

#include <algorithm>
#include <cmath>

namespace ab {

namespace {

// Dereferences the battle's system pointer with no check, so the natives that use it need a battle
// that has a system.
System& systemOf(HSQUIRRELVM vm)
{
    return *battleOf(vm).system();
}

// Guide state and screen.

SQInteger guideGetTarget(HSQUIRRELVM vm)
{
    return scriptActor<Guide>(vm).target();
}

SQInteger guideGetDrawType(HSQUIRRELVM vm)
{
    // The number of views being drawn, which the script reads as its draw type.
    return battleOf(vm).viewCount();
}

SQInteger guideGetDrawTarget(HSQUIRRELVM vm, SQInteger view)
{
    // A view outside 0..PLAYER_COUNT-1 answers NO_PLAYER without a report.
    if (!scriptIndexInRange(view, Battle::PLAYER_COUNT))
        return NO_PLAYER;
    return battleOf(vm).viewPlayer(static_cast<size_t>(view));
}

// The point in the normalised device coordinates of the camera's full-width
// view. A point on the camera's plane (w = 0) has no such place: it answers
// (0, 0, -1), a depth no visible point has, so that scripts need no guard
// against infinities. The same for any other result that is not finite.
ScriptObject guideGetScreenPos(HSQUIRRELVM vm, SQInteger cameraIndex, ScriptObject point)
{
    Battle& battle = battleOf(vm);
    // The index is range-checked before the lookup, so an out-of-range index never reaches
    // battle.camera.
    Camera* camera =
        scriptIndexInRange(cameraIndex, Battle::PLAYER_COUNT) ? battle.camera(static_cast<size_t>(cameraIndex)) : nullptr;
    if (!camera) {
        // An out-of-range index and a slot with no camera both give the report and a null object.
        scriptReportIndexOutOfRange(cameraIndex);
        return ScriptObject(vm);
    }
    const Vec3* p = scriptGetVec3(point);
    // A point that is not a Vec3 gives a null object, not the (0, 0, -1) fallback.
    if (!p)
        return ScriptObject(vm);
    LMat viewProjection;
    // View and projection are combined once, so the point goes through a single transform into
    // clip space.
    l3dMatMultiply(camera->view(), camera->projection(), viewProjection);
    LVec4 clip{};
    l3dVec3Transform(viewProjection, LVec3{p->x, p->y, p->z}, clip);
    // This is the perspective divide. For example, clip (2, 1, 3, 4) gives r = 0.25 and the result
    // (0.5, 0.25, 0.75).
    if (clip.w != 0.0f) {
        const float r = 1.0f / clip.w;
        const float x = clip.x * r;
        const float y = clip.y * r;
        const float z = clip.z * r;
        if (std::isfinite(x) && std::isfinite(y) && std::isfinite(z))
            return scriptNewVec3(vm, x, y, z);
    }
    return scriptNewVec3(vm, 0.0f, 0.0f, -1.0f);
}

SQInteger systemGetCurrentFps(HSQUIRRELVM vm)
{
    const KOVRA_TIMER* timer = battleOf(vm).timer();
    // With no timer the answer is 0 frames.
    return timer ? static_cast<SQInteger>(timer->framesLastSecond) : 0;
}

bool systemIsNetSync(HSQUIRRELVM vm)
{
    // A battle counts as net-synced exactly when the system holds a net object.
    return systemOf(vm).net() != nullptr;
}

SQInteger systemGetNetSyncDelay(HSQUIRRELVM vm)
{
    Net* net = systemOf(vm).net();
    // Without a net the answer is -1, so scripts can tell "no sync" from a real delay.
    return net ? net->getSyncDelay() : -1;
}

// Players.

// (value - min) / range; 0 for an unbounded parameter. A value left outside
// the bounds (stored while the range was 0) gives a rate outside 0..1. The
// difference is taken in 64 bits: the widest bounds would overflow 32.
SQFloat playerGetParameterRate(HSQUIRRELVM vm, SQInteger playerIndex, SQInteger index)
{
    Player* player = scriptPlayerAt(vm, playerIndex);
    const ParameterRecord* record = player ? scriptParameterOf(*player, index) : nullptr;
    // A missing player or parameter also gives 0, like an unbounded one.
    if (!record || record->range == 0.0f)
        return 0.0f;
    // Worked example: min -100, range 200 and value 50 give (50 + 100) / 200 = 0.75.
    return static_cast<float>(int64_t{record->value} - record->min) / record->range;
}

// The bounds the battle defined for parameter i, not a player's current
// ones.
ScriptObject playerGetParameterRange(HSQUIRRELVM vm, SQInteger index)
{
    const std::vector<ParameterDefine>& defines = battleOf(vm).playerParameterDefines();
    // An index past the defines gives a null object, not a table.
    if (!scriptIndexInRange(index, defines.size()))
        return ScriptObject(vm);
    const ParameterDefine& define = defines[static_cast<size_t>(index)];
    const ScriptObject table = ScriptObject::newTable(vm);
    table.setInteger(u"min", define.min);
    table.setInteger(u"max", define.max);
    return table;
}

// Sprites, on the guide's own sprite layer.

SpriteImage* spriteCreateSystemImage(HSQUIRRELVM vm, const SQChar* name)
{
    // System images load from the battle's system directory, and stage images from its stage
    // directory.
    return scriptActor<Guide>(vm).sprites()->createImage(name, battleOf(vm).systemDirectory());
}

SpriteImage* spriteCreateStageImage(HSQUIRRELVM vm, const SQChar* name)
{
    return scriptActor<Guide>(vm).sprites()->createImage(name, battleOf(vm).stageDirectory());
}

SpriteImage* spriteCreatePlayerImage(HSQUIRRELVM vm, SQInteger playerIndex, const SQChar* name)
{
    const Player* player = scriptPlayerAt(vm, playerIndex);
    // Player images load from that player's own directory; an absent player gives a null image.
    return player ? scriptActor<Guide>(vm).sprites()->createImage(name, player->directory) : nullptr;
}

SpriteImage* spriteCreateDynamicImage(HSQUIRRELVM vm, SQInteger width, SQInteger height)
{
    // Negative sizes are clamped to 0. For example, width -5 and height 8 ask for a 0 × 8 image.
    return scriptActor<Guide>(vm).sprites()->createDynamicImage(std::max<SQInteger>(width, 0), std::max<SQInteger>(height, 0));
}

SpriteFont* spriteCreateFont(HSQUIRRELVM vm, SQInteger size)
{
    return scriptActor<Guide>(vm).sprites()->createFont(size);
}

SpriteRenderer* spriteCreateRenderer(HSQUIRRELVM vm, SQInteger levels, SQInteger width, SQInteger height)
{
    // The level count is converted to an unsigned 32-bit value before it reaches the sprite layer.
    return scriptActor<Guide>(vm).sprites()->createRenderer(static_cast<uint32_t>(levels), width, height);
}

// Controllers and music.

// False for a player of the battle that is absent: nothing drives it, least
// of all a device.
bool ctrlIsDevice(HSQUIRRELVM vm, SQInteger playerIndex)
{
    // The range is checked here and the battle's slot is read directly, so an index outside
    // PLAYER_COUNT, or an empty slot, answers false.
    if (!scriptIndexInRange(playerIndex, Battle::PLAYER_COUNT))
        return false;
    const Player* player = battleOf(vm).player(static_cast<size_t>(playerIndex));
    return player && player->controller()->getType() == ControllerType::Device;
}

bool ctrlGetEvent(HSQUIRRELVM vm, SQInteger playerIndex, SQInteger input)
{
    const Player* player = scriptPlayerAt(vm, playerIndex);
    // No player gives false; otherwise the answer is that player's controller event `input`.
    return player && player->controller()->getEvent(static_cast<int>(input));
}

void bgmSetVolume(HSQUIRRELVM vm, SQFloat volume)
{
    // Without a music player the volume call does nothing.
    if (BgmPlayer* music = systemOf(vm).music())
        music->setVolume(volume);
}

// A type outside the music player's three plays nothing.
void bgmPlaySound(HSQUIRRELVM vm, SQInteger type, const SQChar* name)
{
    BgmPlayer* music = systemOf(vm).music();
    // A negative type is dropped here. Sounds always load from the system directory.
    if (music && type >= 0)
        music->playSound(static_cast<uint32_t>(type), battleOf(vm).systemDirectory(), name);
}

} // namespace

void bindGuideFunctions(ScriptVM& machine)
{
    // bgmFadeout binds the engine's shared native, and the player readers are the shared ones, not
    // guide-specific code.
    machine.getRootTable()
        .bindNative(u"guideGetTarget", guideGetTarget)
        .bindNative(u"guideGetDrawType", guideGetDrawType)
        .bindNative(u"guideGetDrawTarget", guideGetDrawTarget)
        .bindNative(u"guideGetScreenPos", guideGetScreenPos)
        .bindNative(u"systemGetCurrentFps", systemGetCurrentFps)
        .bindNative(u"systemIsNetSync", systemIsNetSync)
        .bindNative(u"systemGetNetSyncDelay", systemGetNetSyncDelay)
        .bindNative(u"playerGetName", player_readers::playerGetName)
        .bindNative(u"playerGetParameterValue", player_readers::playerGetParameterValue)
        .bindNative(u"playerGetParameterRate", playerGetParameterRate)
        .bindNative(u"playerGetParameterRange", playerGetParameterRange)
        .bindNative(u"playerGetDamageTarget", player_readers::playerGetDamageTarget)
        .bindNative(u"spriteCreateSystemImage", spriteCreateSystemImage)
        .bindNative(u"spriteCreateStageImage", spriteCreateStageImage)
        .bindNative(u"spriteCreatePlayerImage", spriteCreatePlayerImage)
        .bindNative(u"spriteCreateDynamicImage", spriteCreateDynamicImage)
        .bindNative(u"spriteCreateFont", spriteCreateFont)
        .bindNative(u"spriteCreateRenderer", spriteCreateRenderer)
        .bindNative(u"ctrlIsDevice", ctrlIsDevice)
        .bindNative(u"ctrlGetEvent", ctrlGetEvent)
        .bindNative(u"bgmSetVolume", bgmSetVolume)
        .bindNative(u"bgmFadeout", engineBgmFadeout)
        .bindNative(u"bgmPlaySound", bgmPlaySound);
}

} // namespace ab
