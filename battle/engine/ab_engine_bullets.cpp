// The battle's bullets: their manager, a player's removal, the bullet phase.

#include "battle/bullet/ab_bullet_manager.h"
#include "battle/engine/ab_engine.h"

namespace ab {

void Engine::createBullets()
{
    bullets_ = std::make_unique<BulletManager>(*this);
    bullets_->setScoretipSpawner([this](int32_t playerIndex, const PairList& erase, const Vec3i& position) {
        scoretips_.spawnErased(erase, playerIndex, position);
    });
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
