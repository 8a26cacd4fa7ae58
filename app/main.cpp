// faceoff: the game.
#include "base/dbtl/dmain.h"
#include "battle/engine/ab_engine.h"
#include "game/startup/app_main.h"
#include "image/load/dsusie.h"

// Registers the battle engine, then hands control to the library entry with AppMain and the
// _DSusieInit and _DSusieTerm hooks.
int main(int argc, char** argv)
{
    ab::registerBattleEngine();
    return dbtl::DProgramMain(argc, argv, {AppMain, _DSusieInit, _DSusieTerm});
}
