#pragma once

#include "game/engine/engine.h"

#include "sound/lse_manager.h"

#include <array>
#include <memory>

class ControllerInput;
class ScriptVM;
class SpriteManager;

namespace simple {

// The engine of every screen outside the battle: one script, "main" of the
// engine's directory, with its sprites and up to four device controllers.
class Engine : public ::Engine {
public:
    static constexpr uint32_t CONTROLLER_COUNT = 4;

    Engine();
    ~Engine() override;

    // The base's set-up, a controller for each input device of the System,
    // then start().
    void setupResources() override;
    // Each controller's refresh, then one step of the script's "work".
    void update() override;
    // The sprites, between BeginScene and EndScene.
    void draw() override;

    // A new script machine with the screen environment, new sprites and the
    // group "seList" in place of the old ones; runs "main" (a missing script
    // or group is no error).
    void start();

    SpriteManager* sprites() const { return sprites_.get(); }
    // Null for an absent device; n must be below CONTROLLER_COUNT.
    ControllerInput* controller(uint32_t n) const { return controllers_[n].get(); }
    ScriptVM* script() const { return script_; }
    // The group of "seList", or the one a script switched to; may name none.
    LSeGroupHandle seGroup() const { return seGroup_; }
    // Gives back the current group and takes `group` (already counted).
    void replaceSeGroup(LSeGroupHandle group);

private:
    const SQChar* preparedDirectory_ = nullptr;
    std::unique_ptr<SpriteManager> sprites_;
    LSeGroupHandle seGroup_;
    std::array<std::unique_ptr<ControllerInput>, CONTROLLER_COUNT> controllers_;
    // Owned; the manager of the base keeps it in its list.
    ScriptVM* script_ = nullptr;
};

// Registers the screen environment into the machine's root table: the
// sprite set first, then the natives of the screen engine.
void registerEnvironment(ScriptVM& machine);

// Registers the maker of this engine with the engine base, which makes the
// next screen a script prepares through it.
void registerScreenEngine();

} // namespace simple
