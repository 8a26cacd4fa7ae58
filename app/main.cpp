// faceoff: the game.
#include "base/dbtl/dmain.h"
#include "game/startup/app_main.h"
#include "image/load/dsusie.h"

int main(int argc, char** argv)
{
    return dbtl::DProgramMain(argc, argv, {AppMain, _DSusieInit, _DSusieTerm});
}
