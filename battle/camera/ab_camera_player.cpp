/*
 * A scripted camera. setup needs init first: it replaces any old script machine, resets to the
 * scripted start, and gives the camera a generator of its own. It then loads the "camera" script
 * with the camera as its actor. update steps that machine, and release and the destructor delete
 * it.
 */
#include "battle/camera/ab_camera_player.h"

#include "battle/core/ab_battle.h"
#include "battle/core/ab_environments.h"

#include "game/script/script_vm.h"

namespace ab {

CameraPlayer::~CameraPlayer()
{
    deleteScript();
}

void CameraPlayer::deleteScript()
{
    delete script_;
    script_ = nullptr;
}

void CameraPlayer::setup()
{
    deleteScript();
    resetForScript();
    Battle& owner = *battle();
    // A generator of its own, so the camera never moves the battle's shared one.
    random_ = std::make_unique<ActorRandom>(owner.seed(), ActorRandomKind::Camera, playerIndex());
    script_ = new ScriptVM(*owner.manager());
    registerCameraFunctions(*script_, owner, random_->get());
    Camera* actor = this;
    script_->loadFromDirectory(u"camera", owner.systemDirectory(), owner.scriptOwner(), actor);
}

void CameraPlayer::update()
{
    if (script_)
        script_->work();
}

void CameraPlayer::release()
{
    deleteScript();
    Camera::release();
}

} // namespace ab
