#include "battle/engine/ab_engine.h"

namespace ab {

void Engine::clearRuntimeResources()
{
    scoretips_.clear();
}

} // namespace ab
