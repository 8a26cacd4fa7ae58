// The battle's cameras: one per player, and the camera of each view.

#include "battle/engine/ab_engine.h"

#include "battle/camera/ab_camera_none.h"
#include "battle/camera/ab_camera_player.h"

namespace ab {

void Engine::createCameras()
{
    // The loop stops at the first absent player, so no camera is made for any player after a
    // missing one.
    for (size_t i = 0; i < PLAYER_COUNT && players_[i]; ++i) {
        const auto index = static_cast<int32_t>(i);
        if (settings_.drawTargets[i]) {
            auto scripted = std::make_unique<CameraPlayer>();
            CameraPlayer& camera = *scripted;
            // The camera sits in its slot before init and setup, so camera(index) already finds it
            // while they run.
            cameras_[i] = std::move(scripted);
            camera.init(*this, index);
            camera.setup();
        } else {
            // A player that is not drawn gets a camera that is initialised but never set up.
            cameras_[i] = std::make_unique<CameraNone>();
            cameras_[i]->init(*this, index);
        }
    }
}

void Engine::updateCameras()
{
    for (std::unique_ptr<Camera>& camera : cameras_)
        if (camera)
            camera->update();
}

void Engine::releaseCameras()
{
    // Each camera is released but stays in its slot, still owned by its pointer.
    for (std::unique_ptr<Camera>& camera : cameras_)
        if (camera)
            camera->release();
}

Camera* Engine::camera(size_t playerIndex) const
{
    return playerIndex < PLAYER_COUNT ? cameras_[playerIndex].get() : nullptr;
}

Camera& Engine::viewCamera(size_t view)
{
    // camera() gives null for an index out of range or an empty slot; either way the view falls
    // back to defaultCamera_.
    Camera* shown = view < PLAYER_COUNT ? camera(static_cast<size_t>(viewPlayers_[view])) : nullptr;
    return shown ? *shown : defaultCamera_;
}

} // namespace ab
