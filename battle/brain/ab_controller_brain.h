#pragma once

#include "battle/brain/ab_brain_input.h"
#include "battle/core/ab_actor_random.h"

#include "game/controller/controller.h"

#include "squirrel/squirrel.h"

#include <cstdint>
#include <memory>
#include <optional>

class ScriptVM;

namespace ab {

class Battle;

// A player driven by a brain: a script ("main" of the brain's directory)
// that looks at the battle through read-only natives and sets the 16 analog
// values each frame. The values become flags by the pad's own rules
// (BrainInput), so player scripts read a brain as they read a pad, and the
// frames are recorded like any other controller's. The brain's random
// natives draw from a generator of its own: a replay does not run the brain,
// so it must not move the battle's shared generator.
class ControllerBrain final : public Controller {
public:
    // No script machine until start().
    ControllerBrain(HistoryKind historyKind, Battle& battle, const SQChar* directory, int32_t level,
                    int32_t player);
    ~ControllerBrain() override;

    // (Re)starts the brain: a fresh script machine with the brain
    // environment runs "main" and its "init"; the edges start from released
    // inputs and the generator from its seed. Both players exist by then.
    void start();
    // Drops the script and the binding to the battle, then the history.
    void release() override;
    ControllerType getType() const override { return ControllerType::Brain; }
    // While the battle's tasks are disabled the state stays as it was and
    // the script is not stepped; otherwise the values start at 0, the
    // script runs one step and the flags follow from the values.
    void refresh() override;

    Battle* battle() const { return battle_; }
    const SQChar* directory() const { return directory_; }
    int32_t level() const { return level_; }
    // The player it drives; NO_PLAYER after release.
    int32_t player() const { return player_; }
    ScriptVM* script() const { return script_.get(); }

private:
    Battle* battle_;
    const SQChar* directory_;
    int32_t level_;
    int32_t player_;
    BrainInput edges_;
    // Made anew by every start, so a restarted brain draws the same numbers.
    std::optional<ActorRandom> random_;
    // Listed by the battle's manager; released before it goes.
    std::unique_ptr<ScriptVM> script_;
};

} // namespace ab
