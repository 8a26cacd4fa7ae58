#pragma once

#include "battle/core/ab_actor_random.h"

#include <cstdint>
#include <memory>

class ScriptVM;
class SpriteManager;

namespace ab {

class Battle;

// A script that draws over the battle with sprites: the system guide
// ("guideSystem", target 2) over the whole screen, and one guide per view
// ("guidePlayer", target the view's player) over its view.
class Guide {
public:
    Guide(Battle& owner, int32_t playerIndex);
    ~Guide();
    Guide(const Guide&) = delete;
    Guide& operator=(const Guide&) = delete;

    // New sprites, a new generator of its own and a new script machine with
    // the guide environment, then the guide's script of the system directory
    // runs.
    void setup();

    Battle& battle() const { return *battle_; }
    int32_t target() const { return target_; }
    SpriteManager* sprites() const { return sprites_.get(); }
    ScriptVM* script() const { return script_; }

private:
    void releaseScript();

    Battle* battle_;
    int32_t target_;
    std::unique_ptr<SpriteManager> sprites_;
    std::unique_ptr<ActorRandom> random_;
    // Owned; the battle's manager lists it.
    ScriptVM* script_ = nullptr;
};

} // namespace ab
