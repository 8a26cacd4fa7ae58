/*
 * Holds one function pointer, set by the screen engine and read when a script prepares the next
 * engine. Null means that none is registered.
 */
#include "game/engine/screen_engine_maker.h"

namespace {

ScreenEngineMaker registeredMaker = nullptr;

} // namespace

void registerScreenEngineMaker(ScreenEngineMaker maker)
{
    // A later registration replaces an earlier one.
    registeredMaker = maker;
}

ScreenEngineMaker screenEngineMaker()
{
    return registeredMaker;
}
