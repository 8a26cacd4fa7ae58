// Ending the live bullets and scoretips at the system script's request.

#include "battle/bullet/ab_bullet_manager.h"
#include "battle/engine/ab_engine.h"

namespace ab {

void Engine::clearRuntimeResources()
{
    // The system script's "init" runs before the set-up makes the bullets.
    if (bullets_)
        bullets_->clear();
    scoretips_.clear();
}

} // namespace ab
