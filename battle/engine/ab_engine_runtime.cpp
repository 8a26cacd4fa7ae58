#include "battle/engine/ab_engine.h"

namespace ab {

void Engine::clearRuntimeResources()
{
}

} // namespace ab
