#include "battle/camera/ab_camera_player.h"

#include "battle/engine/ab_engine.h"
#include "battle/script/ab_camera_functions.h"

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
    Engine& owner = *engine();
    random_ = std::make_unique<ActorRandom>(owner.seed(), ActorRandomKind::Camera, playerIndex());
    script_ = new ScriptVM(*owner.manager());
    registerCameraFunctions(*script_, owner, random_->get());
    ::Engine* base = &owner;
    Camera* actor = this;
    script_->loadFromDirectory(u"camera", owner.systemDirectory(), base, actor);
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
