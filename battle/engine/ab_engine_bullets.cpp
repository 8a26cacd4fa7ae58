#include "battle/bullet/ab_bullet_manager.h"
#include "battle/engine/ab_engine.h"

namespace ab {

void Engine::createBullets()
{
    bullets_ = std::make_unique<BulletManager>(*this);
}

void Engine::removePlayerBullets(int32_t playerIndex)
{
    if (bullets_)
        bullets_->removePlayerBullets(playerIndex);
}

void Engine::stepBullets()
{
    if (bullets_)
        bullets_->runPhase();
}

} // namespace ab
