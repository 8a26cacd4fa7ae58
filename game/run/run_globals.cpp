/*
 * Defines the run's globals: no configuration and pack 0 until start-up sets them.
 */
#include "game/run/run_globals.h"

Config* gConfig = nullptr;
int packNumber = 0;
