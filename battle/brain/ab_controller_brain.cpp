/*
 * Binds a brain controller to one battle and drives it frame by frame. start builds a fresh
 * generator and script machine, then loads the brain's "main" script. refresh zeroes the values,
 * steps the script and turns the values into flags. release unbinds everything, after which
 * refresh only records history.
 */
#include "battle/brain/ab_controller_brain.h"

#include "battle/core/ab_battle.h"
#include "battle/core/ab_environments.h"

#include "game/script/script_vm.h"
#include "game/script/script_vm_manager.h"

namespace ab {

ControllerBrain::ControllerBrain(HistoryKind historyKind, Battle& battle, const SQChar* directory, int32_t level,
                                 int32_t player)
    : Controller(historyKind),
      battle_(&battle),
      directory_(battle.manager()->internDirectory(directory)),
      level_(level),
      player_(player)
{
}

ControllerBrain::~ControllerBrain() = default;

void ControllerBrain::start()
{
    // The old script goes before random_ is re-emplaced below, because its natives were registered
    // with the previous generator.
    script_.reset();
    edges_.reset();
    random_.emplace(battle_->seed(), ActorRandomKind::Brain, player_);
    script_ = std::make_unique<ScriptVM>(*battle_->manager());
    registerBrainFunctions(*script_, *battle_, random_->get());
    script_->loadFromDirectory(u"main", directory_, battle_->scriptOwner(), this);
}

void ControllerBrain::release()
{
    if (battle_) {
        script_.reset();
        player_ = NO_PLAYER;
        level_ = 0;
        directory_ = nullptr;
        battle_ = nullptr;
    }
    Controller::release();
}

void ControllerBrain::refresh()
{
    if (battle_ && battle_->isTaskEnable()) {
        // Values restart at 0 each frame, so any input the script leaves unset this step reads as
        // released.
        state_.value.fill(0.0f);
        if (script_)
            script_->work();
        edges_.apply(state_);
    }
    recordHistory();
}

} // namespace ab
