#pragma once

// The print function of VMs whose tests check results, not what scripts
// print.
#include "squirrel/squirrel.h"

inline void IgnorePrint(HSQUIRRELVM, const SQChar*, ...) {}
