/*
 * A guide owns a sprite manager, a generator seeded from the battle's seed, the guide kind and its
 * target, and a script machine. setup drops any earlier script and sprites and builds all three
 * anew before the script loads, and the destructor releases them the same way.
 */
#include "battle/engine/ab_guide.h"

#include "battle/core/ab_battle.h"
#include "battle/core/ab_environments.h"

#include "game/script/script_vm.h"
#include "game/sprite/sprite_manager.h"

namespace ab {

Guide::Guide(Battle& owner, int32_t playerIndex) : battle_(&owner), target_(playerIndex)
{
}

Guide::~Guide()
{
    releaseScript();
}

void Guide::releaseScript()
{
    delete script_;
    script_ = nullptr;
    // Both steps do nothing when nothing was made, so setup can call this on a fresh guide.
    if (sprites_) {
        sprites_->destroy();
        sprites_.reset();
    }
}

void Guide::setup()
{
    releaseScript();
    sprites_ = std::make_unique<SpriteManager>();
    sprites_->create(battle_->system());
    random_ = std::make_unique<ActorRandom>(battle_->seed(), ActorRandomKind::Guide, target_);
    script_ = new ScriptVM(*battle_->manager());
    registerGuideFunctions(*script_, *battle_, random_->get());
    const SQChar* name = target_ == NO_PLAYER ? u"guideSystem" : u"guidePlayer";
    script_->loadFromDirectory(name, battle_->systemDirectory(), battle_->scriptOwner(), this);
}

} // namespace ab
