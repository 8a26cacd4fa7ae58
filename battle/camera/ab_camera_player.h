#pragma once

#include "battle/camera/ab_camera.h"
#include "battle/core/ab_actor_random.h"

#include <memory>

class ScriptVM;

namespace ab {

// The camera of a drawn player: the script "camera" of the battle's system
// directory sets its projection and view every battle step.
class CameraPlayer final : public Camera {
public:
    CameraPlayer() = default;
    ~CameraPlayer() override;

    // The scripted start matrices, a generator of its own and a new script
    // machine with the camera environment; then the script runs (body and
    // "init"). Call after init.
    void setup();
    // Steps the script.
    void update() override;
    // Deletes the script machine and lets go of the battle.
    void release() override;

    ScriptVM* script() const { return script_; }

private:
    void deleteScript();

    std::unique_ptr<ActorRandom> random_;
    // Owned; the battle's manager lists it.
    ScriptVM* script_ = nullptr;
};

} // namespace ab
